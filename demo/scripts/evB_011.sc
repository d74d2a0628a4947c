; イベント回想：オルイベント3
.set exitFromEvent = 0
#include common_start.sc
.panel 1
.playBGM BGM_01.ogg
#include scB_011.sc
.playBGM *
.end
