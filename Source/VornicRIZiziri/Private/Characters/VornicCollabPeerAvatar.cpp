#include "Characters/VornicCollabPeerAvatar.h"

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

void AVornicCollabPeerAvatar::UpdateVisibility()
{
	bool bHand[2] = {false, false};
	for (const TPair<TWeakObjectPtr<AVornicTransformNode>, int32>& Entry : Gadgets)
	{
		if (Entry.Key.IsValid() && (Entry.Value == 0 || Entry.Value == 1))
		{
			bHand[Entry.Value] = true;
		}
	}
	RightController->SetVisibility(!bHand[0], false);
	LeftController->SetVisibility(!bHand[1], false);
}
