/*
 * Gives the legacy grab state the same behaviour as UVornicDynamicStateGrab by calling the same
 * VornicGrabWatch functions, so a change there reaches both classes.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateGrabLegacy.h"

#include "VornicGrabWatch.h"

void UVornicDynamicStateGrabLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateGrabLegacy::StaticPass()
{
	Super::StaticPass();
	VornicGrabWatch::StaticPass(*this);
}

void UVornicDynamicStateGrabLegacy::LivePass()
{
	Super::LivePass();
	VornicGrabWatch::LivePass(*this);
}

void UVornicDynamicStateGrabLegacy::SetupNode(AVornicTransformNode* Node)
{
	VornicGrabWatch::SetupNode(*this, Node);
}

void UVornicDynamicStateGrabLegacy::UnSetupNode(AVornicTransformNode* Node)
{
	VornicGrabWatch::UnSetupNode(*this, Node);
}

// Only the grabbed node is passed on; a rule that depends on the user would need the controller
// handed through here and in OnGrabEnd.
void UVornicDynamicStateGrabLegacy::OnGrabStart(AVornicTransformNode* GrabbedNode, AVornicController* InController)
{
	(void)InController;
	VornicGrabWatch::OnGrabStart(*this, GrabbedNode);
}

void UVornicDynamicStateGrabLegacy::OnGrabEnd(AVornicTransformNode* GrabbedNode, AVornicController* InController)
{
	(void)InController;
	VornicGrabWatch::OnGrabEnd(*this, GrabbedNode);
}
