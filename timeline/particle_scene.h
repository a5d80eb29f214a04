// Scene 2: the swarm travels the shape ring over the pulsing background.
#pragma once

int SetupParticleScene();
int ParticleScene();
