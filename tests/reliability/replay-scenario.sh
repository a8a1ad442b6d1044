# Sourced by the replay tool's interrupt and concurrency checks: writes a
# scenario of $2 pointer moves over a port and free space to the file $1,
# long enough that a run spends a while writing its output.
write_long_scenario() {
  local file=$1 moves=$2 i
  {
    printf '{"host": {"window": "schematic", "settings": {"snapToGrid": true}, "gridPitch": 10},\n'
    printf ' "scene": {"ports": [{"id": "p", "position": [160, 75], "orientation": [1, 0], "connections": []}]},\n'
    printf ' "script": [{"op": "construct"},\n'
    printf '  {"op": "setOrigin", "x": 160, "y": 75, "viewMode": 0, "firstPoint": 0, "object": "p", "add": 1}'
    for (( i = 0; i < moves; ++i )); do
      printf ',\n  {"op": "pointer", "event": "indication", "at": [%d, %d], "over": null}' $(( 170 + i % 97 )) $(( 20 + i % 61 ))
    done
    printf ',\n  {"op": "destroy"}]}\n'
  } > "$file"
}
