#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"

#include "Components/WidgetComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"

void UVornicVariableWriterWidget::SetVariableWriterOwner(AVornicVariableWriterGUIActor* Panel)
{
	Owner = Panel;
}

void UVornicVariableWriterWidget::UpdateSize(const TArray<AVornicVariableWriterNode*>& Writers)
{
	int32 Longest = 0;
	for (const AVornicVariableWriterNode* Writer : Writers)
	{
		if (!IsValid(Writer) || !Writer->bHasGroups)
		{
			return;
		}
		const AVornicVariableWriterGUIActor* Panel = Writer->VariableWriterGUIActor;
		const UVornicVariableWriterWidget* Widget = IsValid(Panel) ? Panel->GetVariableWriterWidget() : nullptr;
		if (Widget)
		{
			Longest = FMath::Max(Longest, Widget->ShownText.Len());
		}
	}
	ShownText = AVornicVariableWriterNode::PadToLength(ShownText, Longest, ShownJustification);
}

AVornicVariableWriterGUIActor::AVornicVariableWriterGUIActor()
{
	bReplicates = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	VariableWriterWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("VariableWriterWidgetComponent"));
	VariableWriterWidgetComponent->SetupAttachment(GetRootComponent());
	VariableWriterWidgetComponent->SetMobility(EComponentMobility::Movable);
	VariableWriterWidget = CreateDefaultSubobject<UVornicVariableWriterWidget>(TEXT("VariableWriterWidget"));
}

void AVornicVariableWriterGUIActor::SetVariableWriterOwner(AVornicTransformNode* Node)
{
	OwnerNode = Node;
}

AVornicTransformNode* AVornicVariableWriterGUIActor::GetVariableWriterOwner() const
{
	return OwnerNode.Get();
}

void AVornicVariableWriterGUIActor::Clients_ShowVariableWriter_Implementation(bool bShow)
{
	bShown = bShow;
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetVisibility(bShow, true);
	}
}
