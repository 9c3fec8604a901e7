/*
 * Marks an overlap record as holding a node and its action, or clears all three fields together.
 */
#include "Interaction/VornicInteractionData.h"

#include "SceneNodes/VornicTransformNode.h"

void FVornicOverlapData::SetHeld(AVornicTransformNode* Node, UVornicActionComponent* Action)
{
	bIsGrabbing = true;
	HeldNode = Node;
	HeldAction = Action;
}

void FVornicOverlapData::SetFree()
{
	bIsGrabbing = false;
	HeldNode.Reset();
	HeldAction.Reset();
}
