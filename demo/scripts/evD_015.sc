; イベント回想：サウェンイベント7
.set exitFromEvent = 2
#include common_start.sc
.panel 10
.playBGM BGM_09.ogg
#include scD_015.sc
.playBGM *
.end
