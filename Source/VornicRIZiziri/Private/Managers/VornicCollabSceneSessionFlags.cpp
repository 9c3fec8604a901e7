// The room session's node flags set by a user: a glow, the grabbable switch and the viewer's
// visibility of a node go to the room as they are made and are applied as they arrive.
#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicGlobalRpcCaller.h"
#include "Collab/VornicCollab.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

namespace VornicSessionFlagsCpp
{
	// The shape shared by the glow, grabbable and visibility events. The receiving side reads "on"
	// as a bool and takes true when it is absent.
	TSharedRef<FJsonObject> FlagEv(const FString& Guid, bool bOn)
	{
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("guid"), Guid);
		Ev->SetNumberField(TEXT("on"), bOn ? 1 : 0);
		return Ev;
	}
}

using namespace VornicSessionFlagsCpp;

// Report comes before the checks, so it runs for every call, including those that send nothing.
// RoomGlows changes only when the event is sent as well.
void UVornicCollabSceneSession::NotifyGlow(AVornicTransformNode* Node, bool bGlow)
{
	Report(TEXT("glow"), Node, bGlow);
	const FString Guid = NodeGuid(Node);
	if (!CanSendNotice() || Guid.IsEmpty())
	{
		return;
	}
	// Add and Remove return different types, and the conditional operator needs one type for both
	// branches, hence the casts to void.
	bGlow ? (void)RoomGlows.Add(Guid) : (void)RoomGlows.Remove(Guid);
	SendEv(TEXT("glow"), FlagEv(Guid, bGlow));
}

// The table stores false as well as true: ForwardRows writes a "grabon" row for a node that has an
// entry and none for a node without one, so a grab that was switched off must stay listed.
void UVornicCollabSceneSession::NotifyGrabbable(AVornicTransformNode* Node, bool bGrabbable)
{
	Report(TEXT("grab"), Node, bGrabbable);
	const FString Guid = NodeGuid(Node);
	if (!CanSendNotice() || Guid.IsEmpty())
	{
		return;
	}
	GrabbableFlags.Add(Guid, bGrabbable);
	SendEv(TEXT("grabon"), FlagEv(Guid, bGrabbable));
}

// Unlike glow and grabbable, this switch leaves no entry in a table here; the event is its only
// trace.
void UVornicCollabSceneSession::NotifyVisibility(AVornicTransformNode* Node, bool bVisible)
{
	Report(TEXT("vis"), Node, bVisible);
	const FString Guid = NodeGuid(Node);
	if (!CanSendNotice() || Guid.IsEmpty())
	{
		return;
	}
	SendEv(TEXT("vis"), FlagEv(Guid, bVisible));
}

// The node is looked up first, so a glow for a node this machine hasn't got, or is just
// destroying, leaves no entry in RoomGlows.
void UVornicCollabSceneSession::ApplyGlowEv(const TSharedRef<FJsonObject>& Ev)
{
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	AVornicTransformNode* Node = FindNode(Guid);
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	const bool bOn = VornicCollab::JsonBool(Ev, TEXT("on"), true);
	Node->SetNodeGlowState(bOn);
	bOn ? (void)RoomGlows.Add(Guid) : (void)RoomGlows.Remove(Guid);
	RefreshSearchButtons();
}

void UVornicCollabSceneSession::ApplyGrabbableEv(const TSharedRef<FJsonObject>& Ev)
{
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	AVornicTransformNode* Node = FindNode(Guid);
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	const bool bOn = VornicCollab::JsonBool(Ev, TEXT("on"), true);
	ApplyGrabbable(Node, bOn);
	// Kept under the normalised GUID, the form in which ForwardRows later looks the flag up.
	GrabbableFlags.Add(Guid, bOn);
	RefreshSearchButtons();
}

void UVornicCollabSceneSession::ApplyVisibilityEv(const TSharedRef<FJsonObject>& Ev)
{
	AVornicTransformNode* Node = FindNode(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		Node->SetViewerVisibility(VornicCollab::JsonBool(Ev, TEXT("on"), true), true, true);
	}
	// Runs even when the node wasn't found, unlike in the two methods above, which return early.
	RefreshSearchButtons();
}

// An actor that is no transform node becomes null in the cast. "v" is left out when there is no
// value, which ApplyPageAction reads as empty text.
void UVornicCollabSceneSession::NotifyPageAction(AActor* Actor, const FString& Action, const FString& Id, const TSharedPtr<FJsonValue>& Value)
{
	const FString Guid = NodeGuid(Cast<AVornicTransformNode>(Actor));
	if (!CanSendNotice() || Guid.IsEmpty() || Id.IsEmpty())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("node"), Guid);
	Ev->SetStringField(TEXT("a"), Action);
	Ev->SetStringField(TEXT("id"), Id);
	if (Value.IsValid())
	{
		Ev->SetField(TEXT("v"), Value);
	}
	SendEv(TEXT("panel"), Ev);
}

// Runs the action on the bridge found on the node. An action other than "seq", "variant" or "ev"
// is dropped without effect.
void UVornicCollabSceneSession::ApplyPageAction(const TSharedRef<FJsonObject>& Ev)
{
	const AVornicTransformNode* Node = FindNode(VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("node"), FString())));
	UVornicWebPageBridgeComponent* Bridge = Node ? UVornicWebPageBridgeComponent::FindOn(Node) : nullptr;
	const FString Action = VornicCollab::JsonString(Ev, TEXT("a"), FString());
	const FString Id = VornicCollab::JsonString(Ev, TEXT("id"), FString());
	if (!Bridge || Id.IsEmpty())
	{
		return;
	}
	if (Action.Equals(TEXT("seq"), ESearchCase::IgnoreCase))
	{
		Bridge->DoPlaySequence(Id);
	}
	else if (Action.Equals(TEXT("variant"), ESearchCase::IgnoreCase))
	{
		// DoSetVariant takes text, so the array of visibilities is written out as JSON again.
		// Without an array in "v" the variant is still set, with Text left empty.
		FString Text;
		const TArray<TSharedPtr<FJsonValue>>* Visibilities = nullptr;
		if (Ev->TryGetArrayField(TEXT("v"), Visibilities) && Visibilities)
		{
			const TSharedRef<TJsonWriter<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Text);
			FJsonSerializer::Serialize(*Visibilities, Writer);
		}
		Bridge->DoSetVariant(Id, Text);
	}
	else if (Action.Equals(TEXT("ev"), ESearchCase::IgnoreCase))
	{
		Bridge->DoTriggerEvent(Id, VornicCollab::JsonString(Ev, TEXT("v"), FString()));
	}
}
