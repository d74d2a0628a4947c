; イベント回想：リライベント1
.set exitFromEvent = 3
#include common_start.sc
.panel 10
.playBGM BGM_04.ogg
#include scE_007.sc
.playBGM *
.end
