#!/usr/bin/env bash
# Writes an STP instance as a network file (.out) the solver reads, so the solver's own road can be
# timed on the instances of the STP benchmarks.
#
#   bench/stp_to_out.sh instance.stp > network.out
#
# Terminal v becomes the taxon "v", other vertex v the median vector "mv v"; edge k carries one
# mutation at character k, whose weight is the edge's cost. The links keep the order of the edges.
# Names have six columns, so at most 9999 vertices (the median vectors' "mv" takes two) and 999999
# edges.
set -u
if [ $# -ne 1 ]; then
  echo "usage: $0 instance.stp > network.out" >&2
  exit 2
fi
if [ ! -r "$1" ]; then
  echo "$0: cannot read $1" >&2
  exit 2
fi
# A byte-order mark before the first line is dropped, so that a file opening with a section keeps it.
tr -d '\r' <"$1" | sed '1s/^\xEF\xBB\xBF//' | awk '
function fail(msg) { print "stp_to_out.sh: " msg > "/dev/stderr"; failed = 1; exit 2 }
{ key = tolower($1) }
key == "section" { section = tolower($2); next }
key == "end" { section = ""; next }
section == "graph" && (key == "nodes" || key == "vertices") { nodes = $2 + 0 }
section == "graph" && (key == "e" || key == "a") {
  if (NF < 4 || $4 !~ /^[0-9]+$/) fail("malformed edge line " NR)
  ++m; tail[m] = $2 + 0; head[m] = $3 + 0; cost[m] = $4 + 0
}
section == "terminals" && key == "t" { terminal[$2 + 0] = 1; ++t }
END {
  if (failed) exit 2
  if (nodes < 1 || m < 1 || t < 1) fail("no graph, edges or terminals found")
  if (nodes > 9999) fail("more than 9999 vertices")
  if (m > 999999) fail("more than 999999 edges")
  print "Results of file converted.stp with Epsilon=0"
  print ""
  print "Final links : "
  print ""
  for (k = 1; k <= m; ++k)
    printf "Link%5d 1 Seq. %s with Seq. %s, mutations at %-6d b \n", k, name(tail[k]), name(head[k]), k
  print "**************************************************"
  for (k = 1; k <= m; ++k) printf "Weight of character %-6d : %3d\n", k, cost[k]
  print "**************************************************"
}
function name(v) { return terminal[v] ? sprintf("%6d", v) : sprintf("mv%4d", v) }
'
