; イベント回想：サウェンイベント4
.set exitFromEvent = 2
#include common_start.sc
.panel 10
.playBGM BGM_11.ogg:BGM_12.ogg
#include scD_007.sc
.playBGM *
.end
