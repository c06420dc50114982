/*
 * Holds the table that ties each button's object file to its label, screen, next screen, sounds
 * and handler. The state column tells apart rows that share an object: butbka.lwo returns on most
 * screens with a different label or target. Behaviour comes from the flags and the handler
 * together, and a row may have both, as the round_compete rows do, or only a handler, or neither.
 * Rows are numbered by position, so a row put in the middle shifts the numbers of those after it,
 * and numbuttons has to grow with the table.
 */
#include "game/buttons.h"

#include "game/awards.h"
#include "game/costume.h"
#include "game/costumefile.h"
#include "game/crroutine.h"
#include "game/crskater.h"
#include "game/face.h"
#include "game/kissncry.h"
#include "game/menus.h"
#include "game/meter.h"
#include "game/scrapbook.h"
#include "game/screen.h"
#include "game/skatecam.h"

namespace {

// No flag bits at all. Such rows still carry a number in the target column, which doesn't make
// them leaving ones: Add Music To Jukebox has target 1 and Change Print Format has 0, yet both
// have flags 0. What these rows do comes from their handler; the home screen's Back To Main Menu
// has none.
constexpr uint32_t stay = 0;
// Used where the button leads to the state in the target column: Back To Activities on the create
// skater screen has state 2 and target 1. A handler may stand beside it, as with home_letsgoskate
// or meter_return, so the flag and the handler are set independently of each other.
constexpr uint32_t leave = BUT_LEAVE;
// Contains the BUT_LEAVE bit as well, so a test of that bit finds both kinds of leaving row, while
// comparing the whole value with leave would miss these. It is used for Exit Game, the activities
// buttons that open another screen, Try Your Program, the four rinks and one Return of the
// competition skate. The rink rows have state 3 and target 3, so they lead back into the program
// editor itself.
constexpr uint32_t leavenow = BUT_LEAVE | BUT_NOOUTRO;

}  // namespace

// A handler for rows that need a non-null one but no action of their own, such as the two paint
// buttons, erase and draw, and butmsok.lwo. The parameters are unnamed because they are unused,
// but they must stay, as the signature has to fit the table's handler column. Rows with nullptr
// there have no handler at all, which is a different entry from this one.
void but_nothing(int, tree*) {}

// object, label, flags, state, target, sound, effect, press ms, drag, sticky, handler, hover
buttondef buttondefs[numbuttons] = {
    // every screen, and home (state 0)
    {"butexit.lwo", "Exit Game", leavenow, -1, 1, -1, 5, 600, 0, 0, but_exitgame, nullptr},  // 0
    {"butoptns.lwo", "Change System Settings", leave, 0, 15, 153, 5, 600, 0, 0, nullptr, nullptr},
    {"butactvy.lwo", "Go to Activities", leave, 0, 1, 1, 5, 600, 0, 0, nullptr, nullptr},
    {"butjuskt.lwo", "Hey, Let's Go Skate!", leave, 0, 9, 2, 5, 600, 0, 0, home_letsgoskate, nullptr},
    {"butbka.lwo", "Back To Main Menu", stay, 0, -1, 4, 5, 600, 0, 0, nullptr, nullptr},
    // activities (state 1)
    {"butcsktr.lwo", "Create Skater And Costume", leavenow, 1, 2, 7, 5, 600, 0, 0, nullptr, nullptr},  // 5
    {"butcostm.lwo", "", leavenow, 1, 4, 6, 5, 600, 0, 0, nullptr, nullptr},
    {"butroutn.lwo", "Create Your Program", leavenow, 1, 3, 9, 5, 600, 0, 0, nullptr, nullptr},
    {"butscpbk.lwo", "View Scrapbook", leavenow, 1, 4, 5, 5, 600, 0, 0, nullptr, nullptr},
    {"buttourn.lwo", "Skate In Competition", leavenow, 1, 5, 8, 5, 600, 0, 0, but_tourn, nullptr},
    {"butbka.lwo", "Back To Main Menu", leave, 1, 0, 4, 5, 600, 0, 0, nullptr, nullptr},  // 10
    // create skater (state 2)
    {"butbka.lwo", "Back To Activities", leave, 2, 1, 27, 5, 600, 0, 0, nullptr, nullptr},
    {"butload.lwo", "Load Skater", stay, 2, -1, 22, 4, 600, 0, 0, loadcostume, nullptr},
    {"butsave.lwo", "Save Skater", stay, 2, -1, 21, 4, 600, 0, 0, savecostume, nullptr},
    {"butloadfce.lwo", "Load A Face", stay, 2, -1, 23, 4, 600, 0, 0, but_loadfce, nullptr},
    {"butscan.lwo", "Scan A Face", stay, 2, -1, 26, 4, 600, 0, 0, but_scan, nullptr},  // 15
    {"skater2.lwo", "", stay, 2, -1, -1, 4, 0, 1, 0, but_skaterspin, nullptr},
    {"skater3.lwo", "", stay, 2, -1, -1, 4, 0, 1, 0, but_skaterspin, nullptr},
    {"skater4.lwo", "", stay, 2, -1, -1, 4, 0, 1, 0, but_skaterspin, nullptr},
    {"skater5.lwo", "", stay, 2, -1, -1, 4, 0, 1, 0, but_skaterspin, nullptr},
    {"butskirt.lwo", "Try New Skirt", stay, 2, -1, 23, 4, 30, 0, 0, but_skirt, nullptr},  // 20
    {"butleot.lwo", "Try New Leotard", stay, 2, -1, 23, 4, 30, 0, 0, but_leot, nullptr},
    {"butacess.lwo", "Modify Leotard", stay, 2, -1, 23, 4, 30, 0, 0, but_acess, nullptr},
    {"butskate.lwo", "New Boot Color", stay, 2, -1, 23, 4, 30, 0, 0, but_skate, nullptr},
    {"butbook.lwo", "Snapshot For Scrapbook", stay, 2, -1, 17, 4, 600, 0, 0, crskater_snapshot, nullptr},
    {"butpaina.lwo", "1", stay, 2, -1, -1, 4, 30, 0, 0, but_nothing, nullptr},  // 25
    {"butpainb.lwo", "2", stay, 2, -1, -1, 4, 30, 0, 0, but_nothing, nullptr},
    {"buterase.lwo", "", stay, 2, -1, -1, 4, 30, 0, 0, but_nothing, nullptr},
    {"butdraw.lwo", "", stay, 2, -1, -1, 4, 30, 0, 0, but_nothing, nullptr},
    {"moveleft.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},
    {"moveright.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},  // 30
    {"movetop.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},
    {"movebottom.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},
    {"movelefttop.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},
    {"moverighttop.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},
    {"moveleftbottom.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},  // 35
    {"moverightbottom.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},
    {"movecenter.lwo", "Adjust Face", stay, 2, -1, -1, 4, 30, 1, 0, but_move, nullptr},
    {"moverotleft.lwo", "Rotate Face", stay, 2, -1, -1, 4, 0, 1, 0, but_rotleft, nullptr},
    {"moverotright.lwo", "Rotate Face", stay, 2, -1, -1, 4, 0, 1, 0, but_rotright, nullptr},
    {"buthair.lwo", "Pick New Hair Color", stay, 2, -1, 23, 4, 30, 0, 0, but_hair, nullptr},  // 40
    {"butskin.lwo", "Pick New Skin Color", stay, 2, -1, 23, 4, 30, 0, 0, but_skin, nullptr},
    {"butbody.lwo", "Select New Body Type", stay, 2, -1, 23, 4, 30, 0, 0, but_body, nullptr},
    {"mvcrpbrdr.lwo", "", stay, 2, -1, -1, 4, 0, 0, 0, but_cropborder, but_cropborder},
    {"butvelm.lwo", "Restore Velmiria", stay, 2, -1, 23, 4, 30, 0, 0, restoredefaultskater, nullptr},
    // program editor (state 3)
    {"butbka.lwo", "Back To Activities", leave, 3, 1, 27, 5, 600, 0, 0, but_backroutine, nullptr},  // 45
    {"import.lwo", "Add Music To Jukebox", stay, 3, 1, -1, 0, 0, 0, 0, crroutine_importmidi, nullptr},
    {"wheel00.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel01.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel02.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel03.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},  // 50
    {"wheel04.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel05.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel06.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel07.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel08.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},  // 55
    {"wheel09.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"wheel10.lwo", "", stay, 3, 1, -1, 0, 0, 0, 0, but_wheel, nullptr},
    {"but_add.lwo", "Add A Move", stay, 3, 1, -1, 1, 20, 0, 0, but_add, nullptr},
    {"butgo.lwo", "Play Program", stay, 3, 1, -1, 1, 20, 0, 0, but_go, nullptr},
    {"butstartover.lwo", "Erase Current Program", stay, 3, 1, 19, 1, 20, 0, 0, but_startover, nullptr},  // 60
    {"butdelete.lwo", "Delete Last Move", stay, 3, 1, -1, 1, 20, 0, 0, but_delete, nullptr},
    {"butload.lwo", "Load Program", stay, 3, 1, 22, 1, 20, 0, 0, but_loadprogram, nullptr},
    {"butsave.lwo", "Save Program", stay, 3, 1, -1, 1, 20, 0, 0, but_saveprogram, nullptr},
    {"butcam.lwo", "Change Camera Angle", stay, 3, 1, -1, 1, 20, 0, 0, but_cam, nullptr},
    {"but_prg1.lwo", "Try Your Program", leavenow, 3, 9, 36, 1, 20, 0, 0, but_prg1, nullptr},  // 65
    {"butrnk1.lwo", "Stadium Rink", leavenow, 3, 3, -1, 1, 20, 0, 0, but_rnk1, nullptr},
    {"butrnk2.lwo", "Training Rink", leavenow, 3, 3, -1, 1, 20, 0, 0, but_rnk2, nullptr},
    {"butrnk3.lwo", "Mall Rink", leavenow, 3, 3, -1, 1, 20, 0, 0, but_rnk3, nullptr},
    {"butrnk4.lwo", "Beach Rink", leavenow, 3, 3, -1, 1, 20, 0, 0, but_rnk4, nullptr},
    {"timer.lwo", "", stay, 3, 1, -1, 0, 0, 1, 0, but_timer, nullptr},  // 70
    {"but_opening.lwo", "Opening Moves", stay, 3, 1, 24, 1, 20, 0, 0, but_category, nullptr},
    {"but_conct.lwo", "Connecting Moves", stay, 3, 1, 25, 1, 20, 0, 0, but_category, nullptr},
    {"but_edgjmp.lwo", "Edge Jumps", stay, 3, 1, 29, 1, 20, 0, 0, but_category, nullptr},
    {"but_toepk.lwo", "Toe Jumps", stay, 3, 1, 30, 1, 20, 0, 0, but_category, nullptr},
    {"but_split.lwo", "Split Jumps", stay, 3, 1, 31, 1, 20, 0, 0, but_category, nullptr},  // 75
    {"but_spins.lwo", "Spins", stay, 3, 1, 32, 1, 20, 0, 0, but_category, nullptr},
    {"but_spirals.lwo", "Spirals", stay, 3, 1, 28, 1, 20, 0, 0, but_category, nullptr},
    {"but_comb.lwo", "Combination Moves", stay, 3, 1, 33, 1, 20, 0, 0, but_category, nullptr},
    {"but_ends.lwo", "Final Poses", stay, 3, 1, 34, 1, 20, 0, 0, but_category, nullptr},
    {"but_msdn.lwo", "New Jukebox Music", stay, 3, 1, 23, 1, 20, 0, 0, crroutine_prevtune, nullptr},  // 80
    {"but_msup.lwo", "New Jukebox Music", stay, 3, 1, 23, 1, 20, 0, 0, but_msup, nullptr},
    {"but_msok.lwo", "", stay, 3, 1, 23, 1, 20, 0, 0, but_nothing, nullptr},
    {"butvelm.lwo", "Restore Velmiria's Favorite Routine", stay, 3, -1, 23, 4, 30, 0, 0, but_favorite, nullptr},
    // scrapbook (state 4)
    {"butbka.lwo", "Back To Activities", leave, 4, 1, 27, 5, 600, 0, 0, nullptr, nullptr},
    {"scpbkp2.lwo", "", stay, 4, 1, -1, 4, 600, 0, 0, vscrapbook_pageback, nullptr},  // 85
    {"scpbkp1.lwo", "", stay, 4, 1, -1, 4, 600, 0, 0, vscrapbook_pageforward, nullptr},
    {"butprnt.lwo", "Print Photo", stay, 4, 1, -1, 4, 600, 0, 0, scrapbook_printleft, nullptr},
    {"butprntr.lwo", "Print Photo", stay, 4, 1, -1, 4, 600, 0, 0, scrapbook_printright, nullptr},
    {"butcut.lwo", "Delete Photo", stay, 4, 1, -1, 4, 30, 0, 0, scrapbook_deleteleft, nullptr},
    {"butcutr.lwo", "Delete Photo", stay, 4, 1, -1, 4, 30, 0, 0, scrapbook_deleteright, nullptr},  // 90
    {"butzoom.lwo", "Magnify Photo", stay, 4, 1, -1, 4, 30, 0, 0, scrapbook_magnifyleft, nullptr},
    {"butzoomr.lwo", "Magnify Photo", stay, 4, 1, -1, 4, 30, 0, 0, scrapbook_magnifyright, nullptr},
    {"butemail.lwo", "Email Photo", stay, 4, 1, -1, 4, 30, 0, 0, scrapbook_emailleft, nullptr},
    {"butemailr.lwo", "Email Photo", stay, 4, 1, -1, 4, 30, 0, 0, scrapbook_emailright, nullptr},
    // round screens (states 5 to 8)
    {"butbka.lwo", "Back To Activities", leave, 5, 1, 27, 5, 600, 0, 0, nullptr, nullptr},  // 95
    {"butstart.lwo", "", leave, 5, 7, -1, 5, 600, 0, 0, nullptr, nullptr},
    {"butcomp.lwo", "Compete In Regionals", leave, 5, 9, 160, 5, 600, 0, 0, round_compete, nullptr},
    {"butbka.lwo", "Back To Activities", leave, 6, 1, 27, 5, 600, 0, 0, nullptr, nullptr},
    {"butstart.lwo", "", leave, 6, 7, -1, 5, 600, 0, 0, nullptr, nullptr},
    {"butcomp.lwo", "Can You Qualify?", leave, 6, 9, 160, 5, 600, 0, 0, round_compete, nullptr},  // 100
    {"butbka.lwo", "Back To Activities", leave, 7, 1, 27, 5, 600, 0, 0, nullptr, nullptr},
    {"butstart.lwo", "", leave, 7, 7, 160, 5, 600, 0, 0, nullptr, nullptr},
    {"butcomp.lwo", "Skate For The National Championship", leave, 7, 9, -1, 5, 600, 0, 0, round_compete, nullptr},
    {"butbka.lwo", "Back To Activities", leave, 8, 1, 27, 5, 600, 0, 0, nullptr, nullptr},
    {"butstart.lwo", "", leave, 8, 7, -1, 5, 600, 0, 0, nullptr, nullptr},  // 105
    {"butcomp.lwo", "The Moment Of Truth", leave, 8, 9, 160, 5, 600, 0, 0, round_compete, nullptr},
    // competition skate (state 9)
    {"butbka.lwo", "Return", leavenow, 9, 10, 23, 5, 20, 0, 0, nullptr, nullptr},
    {"logo.lwo", "Pause", stay, 9, 1, -1, 1, 20, 0, 0, meter_pause, nullptr},
    {"butcam.lwo", "Change Camera Angle", stay, 9, 1, -1, 1, 20, 0, 0, but_cam, nullptr},
    {"butbka.lwo", "Return", leave, 9, 1, -1, 5, 600, 0, 0, meter_return, nullptr},  // 110
    // kiss-and-cry (state 10)
    {"butbook.lwo", "Snapshot For Scrapbook", stay, 10, -1, 17, 4, 600, 0, 0, kissncry_snapshot, nullptr},
    {"butbka.lwo", "Return", leave, 10, 0, -1, 5, 600, 0, 0, nullptr, nullptr},
    {"butbka2.lwo", "To Awards Screen", leave, 10, 11, -1, 5, 600, 0, 0, nullptr, nullptr},
    {"butbka3.lwo", "Back To Create Program", leave, 10, 3, -1, 5, 600, 0, 0, nullptr, nullptr},
    // awards (state 11)
    {"butbka.lwo", "Return", leave, 11, 1, -1, 5, 600, 0, 0, nullptr, nullptr},  // 115
    {"butbook.lwo", "Snapshot For Scrapbook", stay, 11, 1, 17, 4, 600, 0, 0, awards_snapshot, nullptr},
    // options (state 15)
    {"butbka.lwo", "Back To Main Menu", leave, 15, 0, 4, 5, 600, 0, 0, nullptr, nullptr},
    {"but_cred.lwo", "Wonder Who Made This Game?", leave, 15, 16, 23, 5, 600, 0, 0, nullptr, nullptr},
    {"butkidmf.lwo", "Change Print Format", stay, 15, 0, 23, 4, 3, 0, 0, options_toggleprintformat, nullptr},
    {"butkidmn.lwo", "Change Print Format", stay, 15, 0, 23, 4, 3, 0, 0, options_toggleprintformat, nullptr},  // 120
    {"but_lodl.lwo", "Adjust Graphic Detail", stay, 15, 0, 23, 4, 3, 0, 0, options_cycledetail, nullptr},
    {"but_lodm.lwo", "Adjust Graphic Detail", stay, 15, 0, 23, 4, 3, 0, 0, options_cycledetail, nullptr},
    {"but_lodh.lwo", "Adjust Graphic Detail", stay, 15, 0, 23, 4, 3, 0, 0, options_cycledetail, nullptr},
    {"butnambr.lwo", "Enter Your Name", stay, 15, 0, 23, 4, 3, 0, 0, options_togglenameentry, nullptr},
    // names of no object file: these rows never bind
    {"Create Skater Button", "", leave, 0, 2, 7, 5, 600, 0, 0, nullptr, nullptr},  // 125
    {"Costume Design Button", "", leave, 0, 4, 6, 5, 600, 0, 0, nullptr, nullptr},
    {"Create Routine Button", "", leave, 0, 3, 9, 5, 600, 0, 0, nullptr, nullptr},
    {"ScrapBook Button", "", leave, 0, 5, 5, 5, 600, 0, 0, nullptr, nullptr},
    {"Tourny Button", "", leave, 0, 6, 8, 5, 600, 0, 0, nullptr, nullptr},
};
