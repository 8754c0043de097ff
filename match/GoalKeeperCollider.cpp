/*
 * Passes a body collider's contacts on to the keeper, but only while the keeper is enabled.
 */
#include "match/GoalKeeperCollider.h"
#include "match/GoalKeeper.h"

void GoalKeeperCollider::OnContactEnter(const eng::Contact& c) {
    GoalKeeper* k = _goalKeeper.get();
    if (k && k->isActiveAndEnabled()) k->OnContactEnter(c);
}
