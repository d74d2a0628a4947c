; イベント回想：サウェンイベント5
.set exitFromEvent = 2
#include common_start.sc
.panel 2
.playBGM BGM_09.ogg
#include scD_009.sc
.playBGM *
.end
