; イベント回想：リライベント2
.set exitFromEvent = 3
#include common_start.sc
.panel 10
.playBGM BGM_04.ogg
#include scE_008.sc
.playBGM *
.end
