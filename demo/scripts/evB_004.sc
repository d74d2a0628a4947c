; イベント回想：オルイベント1
.set exitFromEvent = 0
#include common_start.sc
.panel 1
.playBGM BGM_01.ogg
#include scB_004.sc
.playBGM *
.end
