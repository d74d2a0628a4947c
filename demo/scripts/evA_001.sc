; イベント回想：オープニングムービー
.set exitFromEvent = 4
.panel 0
.movie 0 op.mpg 800 600 1
.end
