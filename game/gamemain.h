// The game's main function and its shutdown.
#pragma once

void gamemain();
void gameshutdown();
