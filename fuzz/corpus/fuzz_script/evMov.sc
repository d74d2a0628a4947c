; イベント回想：ムービー連続再生
.set exitFromEvent = 4
.panel 0
.movie 0 op.mpg 800 600 1
.if movieInterrupted == 1 done
.movie2 ed.mpg 800 600 ed_sound.ogg 44100 2 0 -1 -1
.label done
.end
