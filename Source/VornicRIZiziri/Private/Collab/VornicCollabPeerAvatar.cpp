#include "Collab/VornicCollabPeerAvatar.h"

#include "Components/SceneComponent.h"
#include "SceneNodes/VornicTransformNode.h"

AVornicCollabPeerAvatar::AVornicCollabPeerAvatar()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("AvatarRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	YawPivot = CreateDefaultSubobject<USceneComponent>(TEXT("YawPivot"));
	YawPivot->SetupAttachment(GetRootComponent());
	HeadPivot = CreateDefaultSubobject<USceneComponent>(TEXT("HeadPivot"));
	HeadPivot->SetupAttachment(YawPivot);
	LeftController = CreateDefaultSubobject<USceneComponent>(TEXT("LeftController"));
	LeftController->SetupAttachment(GetRootComponent());
	RightController = CreateDefaultSubobject<USceneComponent>(TEXT("RightController"));
	RightController->SetupAttachment(GetRootComponent());
	for (USceneComponent* Part : {YawPivot, HeadPivot, LeftController, RightController})
	{
		Part->SetMobility(EComponentMobility::Movable);
	}
}

void AVornicCollabPeerAvatar::WearGadget(AVornicTransformNode* Node, int32 Slot)
{
	if (!IsValid(Node))
	{
		return;
	}
	Gadgets.RemoveAll([Node](const TPair<TWeakObjectPtr<AVornicTransformNode>, int32>& Entry) { return Entry.Key.Get() == Node || !Entry.Key.IsValid(); });
	Gadgets.Add({Node, Slot});
	if (bObserved)
	{
		Node->SetViewerVisibility(false, true, true);
	}
	UpdateVisibility();
}

void AVornicCollabPeerAvatar::TakeOffGadget(AVornicTransformNode* Node)
{
	Gadgets.RemoveAll([Node](const TPair<TWeakObjectPtr<AVornicTransformNode>, int32>& Entry) { return Entry.Key.Get() == Node || !Entry.Key.IsValid(); });
	if (IsValid(Node))
	{
		Node->SetViewerVisibility(true, true, true);
	}
	UpdateVisibility();
}

TOptional<int32> AVornicCollabPeerAvatar::GetGadgetSlot(const AVornicTransformNode* Node) const
{
	for (const TPair<TWeakObjectPtr<AVornicTransformNode>, int32>& Entry : Gadgets)
	{
		if (Entry.Key.Get() == Node)
		{
			return Entry.Value;
		}
	}
	return {};
}

void AVornicCollabPeerAvatar::SetObserved(bool bInObserved)
{
	if (bObserved == bInObserved)
	{
		return;
	}
	bObserved = bInObserved;
	// Worn gadgets are shown for the viewer again only when the observation ends, so that a gadget's
	// own visibility is not overridden on every update.
	for (const TPair<TWeakObjectPtr<AVornicTransformNode>, int32>& Entry : Gadgets)
	{
		if (AVornicTransformNode* Node = Entry.Key.Get(); IsValid(Node) && !Node->IsActorBeingDestroyed())
		{
			Node->SetViewerVisibility(!bObserved, true, true);
		}
	}
	UpdateVisibility();
}

void AVornicCollabPeerAvatar::UpdateVisibility()
{
	const bool bPresent = !bObserved;
	YawPivot->SetVisibility(bPresent, false);
	HeadPivot->SetVisibility(bPresent, false);
	bool bHand[2] = {false, false};
	for (const TPair<TWeakObjectPtr<AVornicTransformNode>, int32>& Entry : Gadgets)
	{
		if (Entry.Key.IsValid() && (Entry.Value == 0 || Entry.Value == 1))
		{
			bHand[Entry.Value] = true;
		}
	}
	RightController->SetVisibility(bPresent && !bHand[0], false);
	LeftController->SetVisibility(bPresent && !bHand[1], false);
}
