; イベント回想：サウェンイベント2
.set exitFromEvent = 2
#include common_start.sc
.panel 10
.playBGM BGM_11.ogg:BGM_12.ogg
#include scD_005.sc
.playBGM *
.end
