; イベント回想：オルイベント4
.set exitFromEvent = 0
#include common_start.sc
.panel 1
.playBGM BGM_06.ogg
#include scB_015.sc
.playBGM *
.end
