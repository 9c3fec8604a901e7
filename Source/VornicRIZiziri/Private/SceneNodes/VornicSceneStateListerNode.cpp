#include "SceneNodes/VornicSceneStateListerNode.h"

#include "Components/WidgetComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicNodePanelPlacement.h"
#include "SceneNodes/Components/VornicSceneState.h"

namespace
{
	constexpr int32 MaxTitlePadding = 4096;
}

AVornicSceneStateListerNode::AVornicSceneStateListerNode()
{
	PrimaryActorTick.bCanEverTick = true;
}

void AVornicSceneStateListerNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicSceneStateListerNode, Title);
	DOREPLIFETIME(AVornicSceneStateListerNode, MaxStringLength);
	DOREPLIFETIME(AVornicSceneStateListerNode, SceneStatesPerPage);
	DOREPLIFETIME(AVornicSceneStateListerNode, bIsMaxStringLengthEnabled);
	DOREPLIFETIME(AVornicSceneStateListerNode, bIsListBackgroundColorEnabled);
	DOREPLIFETIME(AVornicSceneStateListerNode, TitleFontColor);
	DOREPLIFETIME(AVornicSceneStateListerNode, ListBackgroundColor);
	DOREPLIFETIME(AVornicSceneStateListerNode, SceneStateFontColor);
	DOREPLIFETIME(AVornicSceneStateListerNode, CopiedScale3D);
}

UVornicSceneStateListerWidget* AVornicSceneStateListerNode::GetWidget() const
{
	return IsValid(SceneStateListerGUIActor) ? SceneStateListerGUIActor->GetSceneStateListerWidget() : nullptr;
}

void AVornicSceneStateListerNode::BeginPlay()
{
	Super::BeginPlay();
	USceneComponent* Root = GetRootComponent();
	SceneStateListerGUIActor = Cast<AVornicSceneStateListerGUIActor>(VornicNodePanelPlacement::SpawnPanelOnNode(
		*this, AVornicSceneStateListerGUIActor::StaticClass(), Root ? Root->Mobility.GetValue() : EComponentMobility::Movable));
	if (!SceneStateListerGUIActor)
	{
		return;
	}
	SceneStateListerGUIActor->SetSceneStateListerOwner(this);
	if (UVornicSceneStateListerWidget* Widget = GetWidget())
	{
		Widget->SetSceneStateListerOwner(SceneStateListerGUIActor);
	}
	SceneStateListerGUIActor->ShowSceneStateLister(true);
	FixSceneStateListerTransform();
}

void AVornicSceneStateListerNode::FixSceneStateListerTransform()
{
	USceneComponent* Root = GetRootComponent();
	USceneComponent* PanelRoot = IsValid(SceneStateListerGUIActor) ? SceneStateListerGUIActor->GetRootComponent() : nullptr;
	if (!Root || !PanelRoot)
	{
		return;
	}
	LastNodeTransform = Root->GetComponentTransform();
	// The lister's panel keeps the node's mobility: a static one is movable only for the move.
	VornicNodePanelPlacement::PlaceFlatPanel(*PanelRoot, SceneStateListerGUIActor->SceneStateListerWidgetComponent, LastNodeTransform, true);
}

void AVornicSceneStateListerNode::FinalizeLoad()
{
	// The base finishing too: the node counts as loaded like every other node.
	Super::FinalizeLoad();
	UVornicSceneStateListerWidget* Widget = GetWidget();
	if (!Widget)
	{
		return;
	}
	int32 PerPage = SceneStatesPerPage;
	const double Sx = LastNodeTransform.GetScale3D().X;
	const double Sy = LastNodeTransform.GetScale3D().Y;
	// No page size or a flat node: no padding, and nothing is divided by zero.
	auto Padding = [&Sx, &Sy](int32 P) -> float
	{
		if (P <= 0)
		{
			return 0.f;
		}
		const double ScaleTerm = Sx != 0.0 && Sy != 0.0 ? 20.0 * Sy / P / (Sx / Sy) : 0.0;
		return float(1000 / P + ScaleTerm);
	};
	float TopBottomPadding = Padding(PerPage);
	Widget->NewTitleColor = TitleFontColor;
	Widget->ListBackgroundColor = bIsListBackgroundColorEnabled ? ListBackgroundColor : FLinearColor(0.f, 0.f, 0.f, 1.f);

	TArray<TPair<FString, AVornicSceneState*>> Entries;
	const UVornicData* Data = GetSceneData();
	const UVornicPackage* Package = Data ? Data->GetPackage(0) : nullptr;
	if (Package)
	{
		for (int32 i = 1; i < Package->SceneStates.Num(); ++i)
		{
			if (AVornicSceneState* State = Package->SceneStates[i])
			{
				Entries.Emplace(State->GetSceneStateName(), State);
			}
		}
	}
	if (bIsMaxStringLengthEnabled)
	{
		FString ShownTitle = Title;
		const int32 M = MaxStringLength;
		if (M > ShownTitle.Len())
		{
			// A document's length is not trusted to size the padding: at most MaxTitlePadding spaces.
			const int32 Spaces = int32(FMath::Clamp(1.85 * M - ShownTitle.Len(), 0.0, double(MaxTitlePadding)));
			for (int32 i = 0; i < Spaces; ++i)
			{
				ShownTitle.AppendChar(TEXT(' '));
			}
		}
		else
		{
			ShownTitle = ShownTitle.Left(FMath::Max(0, M));
		}
		for (TPair<FString, AVornicSceneState*>& Entry : Entries)
		{
			if (Entry.Key.Len() > M)
			{
				Entry.Key = Entry.Key.Left(FMath::Max(0, M));
			}
		}
		// The title counts as an entry.
		if (PerPage >= Entries.Num() + 1)
		{
			const int32 OldPerPage = PerPage;
			PerPage = Entries.Num();
			SceneStatesPerPage = PerPage;
			TopBottomPadding = PerPage > 0 ? TopBottomPadding * OldPerPage / PerPage : 0.f;
		}
		Widget->NewTitle = ShownTitle;
	}
	else
	{
		Widget->NewTitle = Title;
		TopBottomPadding *= 0.65f;
	}
	Entries.Sort([](const TPair<FString, AVornicSceneState*>& A, const TPair<FString, AVornicSceneState*>& B) { return A.Key < B.Key; });
	Widget->TopBottomPadding = TopBottomPadding;
	Widget->SortedSceneStates.Reset();
	TArray<FString> Names;
	for (const TPair<FString, AVornicSceneState*>& Entry : Entries)
	{
		Widget->SortedSceneStates.Add(Entry.Value);
		Names.Add(Entry.Key);
	}
	Widget->SceneStatesNames.Reset();
	for (int32 i = 0; i < PerPage && i < Names.Num(); ++i)
	{
		Widget->SceneStatesNames.Add(Names[i]);
	}
	Widget->SceneStateFontColor = SceneStateFontColor;
	Widget->OldStartIndex = 0;
	Widget->OldEndIndex = PerPage - 1;
	Widget->SceneStatesPerPage = PerPage;
	Widget->NativeConstruct();
	Widget->SceneStatesNames = Names;
	Multicast_FixWidget();
	if (!CopiedScale3D.IsZero())
	{
		Multicast_FixTransform(CopiedScale3D);
	}
}

void AVornicSceneStateListerNode::Multicast_FixWidget_Implementation()
{
	if (UVornicSceneStateListerWidget* Widget = GetWidget())
	{
		Widget->FixWidget();
	}
}

void AVornicSceneStateListerNode::Multicast_FixTransform_Implementation(FVector InScale3D)
{
	FixSceneStateListerTransform();
	if (UVornicSceneStateListerWidget* Widget = GetWidget())
	{
		Widget->FixWidget();
	}
	if (IsValid(SceneStateListerGUIActor) && SceneStateListerGUIActor->SceneStateListerWidgetComponent)
	{
		SceneStateListerGUIActor->SceneStateListerWidgetComponent->SetRelativeScale3D(InScale3D);
	}
}

void AVornicSceneStateListerNode::HideGUIActor()
{
	Super::HideGUIActor();
	if (IsValid(SceneStateListerGUIActor))
	{
		SceneStateListerGUIActor->SetActorHiddenInGame(true);
	}
}

void AVornicSceneStateListerNode::FollowNodeVisibility()
{
	USceneComponent* Root = GetRootComponent();
	USceneComponent* PanelRoot = IsValid(SceneStateListerGUIActor) ? SceneStateListerGUIActor->GetRootComponent() : nullptr;
	if (!Root || !PanelRoot)
	{
		return;
	}
	PanelRoot->SetVisibility(Root->IsVisible(), false);
	if (VornicNodePanelPlacement::HasMoved(Root->GetComponentTransform(), LastNodeTransform))
	{
		FixSceneStateListerTransform();
	}
}

void AVornicSceneStateListerNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	FollowNodeVisibility();
}

void AVornicSceneStateListerNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	FollowNodeVisibility();
}

AVornicTransformNode* AVornicSceneStateListerNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	AVornicSceneStateListerNode* Node = World ? World->SpawnActorDeferred<AVornicSceneStateListerNode>(AVornicSceneStateListerNode::StaticClass(), FTransform::Identity, this) : nullptr;
	if (!Node)
	{
		return nullptr;
	}
	Node->Title = Title;
	Node->MaxStringLength = MaxStringLength;
	Node->SceneStatesPerPage = SceneStatesPerPage;
	Node->bIsMaxStringLengthEnabled = bIsMaxStringLengthEnabled;
	Node->bIsListBackgroundColorEnabled = bIsListBackgroundColorEnabled;
	Node->TitleFontColor = TitleFontColor;
	Node->ListBackgroundColor = ListBackgroundColor;
	Node->SceneStateFontColor = SceneStateFontColor;
	Node->FinishSpawning(FTransform::Identity);
	return Node;
}

AVornicTransformNode* AVornicSceneStateListerNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	AVornicSceneStateListerNode* Lister = Cast<AVornicSceneStateListerNode>(Copy);
	if (!Lister)
	{
		return Copy;
	}
	Lister->FixSceneStateListerTransform();
	if (UVornicSceneStateListerWidget* Widget = Lister->GetWidget())
	{
		Widget->FixWidget();
	}
	const UWidgetComponent* Own = IsValid(SceneStateListerGUIActor) ? SceneStateListerGUIActor->SceneStateListerWidgetComponent : nullptr;
	if (Own)
	{
		const FVector Scale = Own->GetRelativeScale3D();
		if (IsValid(Lister->SceneStateListerGUIActor) && Lister->SceneStateListerGUIActor->SceneStateListerWidgetComponent)
		{
			Lister->SceneStateListerGUIActor->SceneStateListerWidgetComponent->SetRelativeScale3D(Scale);
		}
		Lister->CopiedScale3D = Scale;
	}
	return Lister;
}
