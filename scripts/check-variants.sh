#!/bin/bash
# Neither program carries the other's variant bodies.
# Usage: check-variants.sh TEAMAGENT PENALTYAGENT
set -u
team=$1
penalty=$2
status=0
if nm -C "$penalty" | grep -E 'vtable for agent::RC21|agent::RC21[A-Za-z]*Setplay::RC21' >/dev/null; then
  echo "penaltyagent holds a 2021 set play" >&2
  status=1
fi
if nm -C "$team" | grep -q 'TovAgentH::GoalieIdealPosition'; then
  echo "teamagent holds the penalty keeper point" >&2
  status=1
fi
if ! nm -C "$team" | grep -q 'vtable for agent::RC21FrontKickSetplay'; then
  echo "teamagent lacks the 2021 set plays" >&2
  status=1
fi
if ! nm -C "$penalty" | grep -q 'TovAgentH::GoalieIdealPosition'; then
  echo "penaltyagent lacks its keeper point" >&2
  status=1
fi
exit $status
