; イベント回想：オルイベント2
.set exitFromEvent = 0
#include common_start.sc
.panel 1
.playBGM BGM_01.ogg
#include scB_008.sc
.playBGM *
.end
