key 0 80 x4
key 13 28
file-create KVX$SV.1
file-write KVX$SV.1 4000
key 27 1
file-read KVX$SV.1 4000
file-delete KVX$SV.1
