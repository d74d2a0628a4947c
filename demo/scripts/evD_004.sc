; イベント回想：サウェンイベント1
.set exitFromEvent = 2
#include common_start.sc
.panel 10
.playBGM BGM_11.ogg:BGM_12.ogg
#include scD_004.sc
.playBGM *
.end
