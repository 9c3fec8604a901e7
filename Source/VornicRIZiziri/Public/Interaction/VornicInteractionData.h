// The per-id records of the interaction handler: what each pointer or hand is doing (presses, the
// panel it points at, the action it hovers or drives, its indicator) and what each touching volume
// touches and holds.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "UObject/WeakObjectPtr.h"

class AVornicGUIActor;
class AVornicTransformNode;

// Bits of an interaction id's flags.
namespace EVornicInteractionFlags
{
	enum Type : int32
	{
		None = 0,
		// The id points at and presses in-world panels.
		TargetsGUI = 1,
		Default = 3,
	};
}

// The pointer indicator kind of an id (0 the plain dot).
using EVornicIndicator = int32;

// One per registered interaction id.
struct FInteractionData
{
	int32 InteractionID = -1;
	int32 Flags = EVornicInteractionFlags::Default;
	// A press of this id runs as an action interaction (no panel and no mode took it).
	bool bIsInteracting = false;
	// The id whose overlap record supplies the running interaction's action; -1 for none.
	int32 OverlapID = -1;
	// While interacting, every action of Channel glows.
	bool bHighlightChannel = true;
	TWeakObjectPtr<UVornicActionComponent> HoveredAction;
	TriggerChannel Channel = TriggerChannel::Channel_Null;
	TWeakObjectPtr<UVornicActionComponent> InteractingAction;
	TWeakObjectPtr<AVornicGUIActor> GUITarget;
	bool bGUIPressed = false;
	bool bShowIndicator = false;
	EVornicIndicator Indicator = 0;

	bool TargetsGUI() const { return (Flags & EVornicInteractionFlags::TargetsGUI) != 0; }
	// Back to idle: no press, no action, no panel; the id, flags and indicator stay.
	void ReturnToIdle()
	{
		bIsInteracting = false;
		OverlapID = -1;
		Channel = TriggerChannel::Channel_Null;
		bHighlightChannel = true;
		HoveredAction.Reset();
		InteractingAction.Reset();
		GUITarget.Reset();
		bGUIPressed = false;
	}
};

// One per overlap id (a touching volume): the nodes it touches, the actions they woke and what it
// holds. Node references are weak, so a deleted node simply drops out.
struct FVornicOverlapData
{
	int32 InteractionID = -1;
	TWeakObjectPtr<AVornicTransformNode> PreferredGrabNode;
	// The grip action is pinned to PreferredGrabNode (stays set when the pinned node is cleared).
	bool bHasPreferredGrabNode = false;
	// Touched nodes that answered the grip / touch query, in arrival order (a node touched twice is listed twice).
	TArray<TWeakObjectPtr<AVornicTransformNode>> GripNodes;
	TArray<TWeakObjectPtr<AVornicTransformNode>> TouchNodes;
	TWeakObjectPtr<UVornicActionComponent> GripAction;
	TWeakObjectPtr<UVornicActionComponent> TouchAction;
	// What a grab or climb holds.
	TWeakObjectPtr<AVornicTransformNode> HeldNode;
	TWeakObjectPtr<UVornicActionComponent> HeldAction;
	bool bIsGrabbing = false;
	// The touch action the id's trigger drives, and its channel.
	TWeakObjectPtr<UVornicActionComponent> TriggeredTouchAction;
	TriggerChannel TriggeredTouchChannel = TriggerChannel::Channel_Null;

	void SetHeld(AVornicTransformNode* Node, UVornicActionComponent* Action);
	void SetFree();
};
