// The screens' state functions, as the state table names them.
#pragma once

void home_init();
void home_run();
void home_exit();
void main_init();
void main_run();
void main_exit();
void crroutine_init();
void crroutine_run();
void crroutine_exit();
void vscrapbook_init();
void vscrapbook_run();
void vscrapbook_exit();
void regionals_init();
void regionals_run();
void sectionals_init();
void sectionals_run();
void nationals_init();
void nationals_run();
void nationals_exit();
void worlds_init();
void worlds_run();
void roundscreen_exit();
void meter_init();
void meter_run();
void meter_exit();
void kissncry_init();
void kissncry_run();
void kissncry_exit();
void awards_init();
void awards_run();
void awards_exit();
void license_init();
void license_run();
void license_exit();
void intro_init();
void intro_run();
void intro_exit();
void ripple_init();
void ripple_run();
void ripple_exit();
void options_init();
void options_run();
void options_exit();
void credits_init();
void credits_run();
void credits_exit();
void winmovie_init();
void winmovie_run();
void winmovie_exit();

// The scrapbook's snapshots of the costume (kind 1), the awards (kind 2) and
// kiss-and-cry (kind 3).
void snapshot_costume();
void snapshot_awards();
void snapshot_kissncry();
