/*
 * Connects a grab state to VornicGrabWatch: the passes, the set-up and release of nodes and the
 * grab notices all go there with this state as first argument.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateGrab.h"

#include "VornicGrabWatch.h"

void UVornicDynamicStateGrab::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateGrab::StaticPass()
{
	Super::StaticPass();
	VornicGrabWatch::StaticPass(*this);
}

void UVornicDynamicStateGrab::LivePass()
{
	Super::LivePass();
	VornicGrabWatch::LivePass(*this);
}

void UVornicDynamicStateGrab::SetupNode(AVornicTransformNode* Node)
{
	VornicGrabWatch::SetupNode(*this, Node);
}

void UVornicDynamicStateGrab::UnSetupNode(AVornicTransformNode* Node)
{
	VornicGrabWatch::UnSetupNode(*this, Node);
}

// The controller is dropped on purpose at both ends of a grab: the watch learns which node was
// grabbed, not by whom.
void UVornicDynamicStateGrab::OnGrabStart(AVornicTransformNode* GrabbedNode, AVornicController* InController)
{
	(void)InController;
	VornicGrabWatch::OnGrabStart(*this, GrabbedNode);
}

void UVornicDynamicStateGrab::OnGrabEnd(AVornicTransformNode* GrabbedNode, AVornicController* InController)
{
	(void)InController;
	VornicGrabWatch::OnGrabEnd(*this, GrabbedNode);
}
