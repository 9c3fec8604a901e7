#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"

#include "Blueprint/WidgetTree.h"
#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "InputCoreTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"

namespace VornicSceneStateListerGUIActorLocal
{
	const TCHAR* const ListerClassPath = TEXT("/Game/VornicGUI/VornicSceneStateListerUI.VornicSceneStateListerUI_C");
}

void UVornicSceneStateListerWidget::NativeConstruct()
{
	Super::NativeConstruct();
	++NumConstructs;
}

void UVornicSceneStateListerWidget::NativeDestruct()
{
	Super::NativeDestruct();
}

void UVornicSceneStateListerWidget::FixWidget()
{
	++NumFixes;
	ShownNames.Reset();
	for (int32 i = FMath::Max(0, OldStartIndex); i <= OldEndIndex && i < SceneStatesNames.Num(); ++i)
	{
		ShownNames.Add(SceneStatesNames[i]);
	}
	if (!WidgetTree)
	{
		return;
	}
	if (UTextBlock* Title = Cast<UTextBlock>(GetWidgetFromName(TEXT("TitleText"))))
	{
		Title->SetText(FText::FromString(NewTitle));
		Title->SetColorAndOpacity(FSlateColor(NewTitleColor));
	}
	UPanelWidget* Rows = Cast<UPanelWidget>(GetWidgetFromName(TEXT("Rows")));
	if (!Rows)
	{
		return;
	}
	// Rows beyond the title are this page's; the previous page's go first.
	for (int32 Index = Rows->GetChildrenCount() - 1; Index >= 1; --Index)
	{
		Rows->RemoveChildAt(Index);
	}
	for (int32 Row = 0; Row < ShownNames.Num(); ++Row)
	{
		UTextBlock* Text = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass());
		Text->SetText(FText::FromString(ShownNames[Row]));
		Text->SetColorAndOpacity(FSlateColor(SceneStateFontColor));
		Rows->AddChild(Text);
	}
}

AVornicSceneStateListerGUIActor::AVornicSceneStateListerGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = false;
	// The node places the panel through its root and sizes the page below it.
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	SceneStateListerWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("SceneStateWidget"));
	SceneStateListerWidgetComponent->SetupAttachment(GetRootComponent());
	SceneStateListerWidgetComponent->SetMobility(EComponentMobility::Movable);
	SceneStateListerWidgetComponent->SetTwoSided(true);
	SceneStateListerWidgetComponent->SetVisibility(false);
	SceneStateListerWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	// Looked up again until the layout is found (the content may not be registered yet).
	static UClass* ListerClass = nullptr;
	if (!ListerClass)
	{
		ListerClass = LoadClass<UVornicSceneStateListerWidget>(nullptr, VornicSceneStateListerGUIActorLocal::ListerClassPath, nullptr, LOAD_NoWarn);
	}
	SceneStateListerWidgetComponent->SetWidgetClass(ListerClass);
}

void AVornicSceneStateListerGUIActor::BeginPlay()
{
	Super::BeginPlay();
	ActivateGUI();
	SceneStateListerWidget = GetSceneStateListerWidget();
	if (SceneStateListerWidget)
	{
		SceneStateListerWidget->SetSceneStateListerOwner(this);
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::MaskedSRGB, SceneStateListerWidgetComponent);
}

UVornicSceneStateListerWidget* AVornicSceneStateListerGUIActor::GetSceneStateListerWidget() const
{
	if (SceneStateListerWidget)
	{
		return SceneStateListerWidget;
	}
	return SceneStateListerWidgetComponent ? Cast<UVornicSceneStateListerWidget>(SceneStateListerWidgetComponent->GetUserWidgetObject()) : nullptr;
}

void AVornicSceneStateListerGUIActor::ShowSceneStateLister(bool bShow)
{
	UVornicSceneStateListerWidget* Widget = GetSceneStateListerWidget();
	if (!Widget)
	{
		return;
	}
	bShown = bShow;
	if (bShow)
	{
		Widget->NativeConstruct();
		Widget->SetVisibility(ESlateVisibility::Visible);
		SceneStateListerWidgetComponent->SetVisibility(true);
	}
	else
	{
		Widget->NativeDestruct();
	}
}

bool AVornicSceneStateListerGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	return TakeWidgetHit(Hit, SceneStateListerWidgetComponent, InteractionID);
}

void AVornicSceneStateListerGUIActor::OnRelease(int32 InteractionID)
{
	// The whole click is sent at the release, whatever the pointer.
	if (GetRecordedPointerHit(InteractionID) != SceneStateListerWidgetComponent)
	{
		return;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
		Pointer->PressPointerKey(EKeys::LeftMouseButton);
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
	}
}
