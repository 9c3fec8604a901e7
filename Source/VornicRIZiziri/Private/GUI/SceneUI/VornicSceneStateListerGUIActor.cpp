/*
 * Shows a paged list of scene-state names on a panel in the scene and applies the state whose row
 * is clicked. PageUp and PageDown propose a start index, ClampPage turns it into a valid page, and
 * FixWidget rebuilds the rows from that page. Every row button gets its own click object with the
 * row's number in the whole list, which ApplySceneState turns into a state and sends to the server
 * by its guid. The actor carries the widget on its root component and turns a pointer's release
 * into a full click.
 */
#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"

#include "Blueprint/WidgetTree.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/VerticalBoxSlot.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "InputCoreTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"
#include "VornicNodePanelSurface.h"

namespace VornicSceneStateListerGUIActorLocal
{
	const TCHAR* const ListerClassPath = TEXT("/Game/VornicGUI/VornicSceneStateListerUI.VornicSceneStateListerUI_C");
}

void UVornicSceneStateListerWidget::NativeConstruct()
{
	Super::NativeConstruct();
	// ShowSceneStateLister calls NativeConstruct directly each time the list is shown, so anything
	// added here has to bear being run repeatedly on the same widget.
	++NumConstructs;
}

void UVornicSceneStateListerWidget::NativeDestruct()
{
	Super::NativeDestruct();
}

void UVornicSceneStateRowClick::OnClicked()
{
	// The list is held weakly, so a click that comes after the widget is gone does nothing.
	if (UVornicSceneStateListerWidget* Widget = List.Get())
	{
		Widget->ApplySceneState(RowNumber);
	}
}

void UVornicSceneStateListerWidget::FixWidget()
{
	++NumFixes;
	// The shown names are gathered before the widget tree is checked, so they match the page even
	// when there is nothing to draw on.
	ShownNames.Reset();
	const int32 First = FMath::Max(0, OldStartIndex);
	// OldEndIndex is inclusive. ClampPage sets it to -1 for an empty list, and the loop then adds
	// nothing.
	for (int32 i = First; i <= OldEndIndex && i < SceneStatesNames.Num(); ++i)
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
	if (UBorder* Background = Cast<UBorder>(GetWidgetFromName(TEXT("ListBackground"))))
	{
		Background->SetBrushColor(ListBackgroundColor);
	}
	if (UButton* Up = Cast<UButton>(GetWidgetFromName(TEXT("PageUpButton"))))
	{
		// FixWidget runs again for each page, so the binding is added uniquely; one click must
		// turn one page.
		Up->OnClicked.AddUniqueDynamic(this, &UVornicSceneStateListerWidget::OnPageUpClicked);
	}
	if (UButton* Down = Cast<UButton>(GetWidgetFromName(TEXT("PageDownButton"))))
	{
		Down->OnClicked.AddUniqueDynamic(this, &UVornicSceneStateListerWidget::OnPageDownClicked);
	}
	UPanelWidget* Rows = Cast<UPanelWidget>(GetWidgetFromName(TEXT("Rows")));
	if (!Rows)
	{
		return;
	}
	// Rows beyond the title are this page's; the previous page's go first.
	for (int32 Index = Rows->GetChildrenCount() - 1; Index >= 1; --Index)
	{
		// Going from the last child to the first keeps the indexes still to be visited valid.
		Rows->RemoveChildAt(Index);
	}
	RowClicks.Reset();
	for (int32 Row = 0; Row < ShownNames.Num(); ++Row)
	{
		UButton* Button = WidgetTree->ConstructWidget<UButton>(UButton::StaticClass());
		UTextBlock* Text = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass());
		Text->SetText(FText::FromString(ShownNames[Row]));
		Text->SetColorAndOpacity(FSlateColor(SceneStateFontColor));
		Button->AddChild(Text);
		if (UVerticalBoxSlot* RowSlot = Cast<UVerticalBoxSlot>(Rows->AddChild(Button)))
		{
			RowSlot->SetPadding(FMargin(0.f, TopBottomPadding, 0.f, TopBottomPadding));
		}
		UVornicSceneStateRowClick* Click = NewObject<UVornicSceneStateRowClick>(this);
		Click->List = this;
		// Row numbers start at 1 and count through the whole list, not the page. On a page
		// starting at index 10 the third row gets 13, which ApplySceneState reads as index 12.
		Click->RowNumber = First + Row + 1;
		Button->OnClicked.AddDynamic(Click, &UVornicSceneStateRowClick::OnClicked);
		// A dynamic delegate does not keep its target alive, so the click objects are stored here
		// for as long as their rows are shown.
		RowClicks.Add(Click);
	}
}

void UVornicSceneStateListerWidget::ClampPage()
{
	// A page holds at least one row, and no page starts before the first row.
	const int32 Count = SceneStatesNames.Num();
	const int32 PerPage = FMath::Max(1, SceneStatesPerPage);
	NewStartIndex = FMath::Max(0, NewStartIndex);
	NewEndIndex = NewStartIndex + PerPage - 1;
	// A page that would run past the end is moved back so that it stays full: with 10 states, 4
	// per page and start 8, it becomes 6 to 9. With only 3 states it is 0 to 2.
	if (NewStartIndex + PerPage > Count)
	{
		NewStartIndex = Count - PerPage < 1 ? 0 : Count - PerPage;
		NewEndIndex = Count - 1;
	}
	OldStartIndex = NewStartIndex;
	OldEndIndex = NewEndIndex;
}

void UVornicSceneStateListerWidget::PageUp(int32 StartIndex)
{
	NewStartIndex = StartIndex < 1 ? 0 : StartIndex;
	ClampPage();
}

void UVornicSceneStateListerWidget::PageDown(int32 StartIndex)
{
	// A step past the end stays on the last page.
	NewStartIndex = StartIndex >= SceneStatesNames.Num() ? StartIndex - FMath::Max(1, SceneStatesPerPage) : StartIndex;
	ClampPage();
}

void UVornicSceneStateListerWidget::ShowComputedPage()
{
	FixWidget();
}

void UVornicSceneStateListerWidget::OnPageUpClicked()
{
	// The step starts from the page on show. With 4 per page, start 6 goes to 2, and then -2 is
	// raised to 0.
	PageUp(OldStartIndex - SceneStatesPerPage);
	ShowComputedPage();
}

void UVornicSceneStateListerWidget::OnPageDownClicked()
{
	PageDown(OldStartIndex + SceneStatesPerPage);
	ShowComputedPage();
}

void UVornicSceneStateListerWidget::ApplySceneState(int32 RowNumber)
{
	if (RowNumber < 1 || RowNumber > SortedSceneStates.Num())
	{
		return;
	}
	// The row number comes from a position in SceneStatesNames, so both arrays have to be kept in
	// the same order.
	AVornicSceneState* State = SortedSceneStates[RowNumber - 1];
	// A state can be destroyed while its row is still on show.
	if (!IsValid(State) || State->IsActorBeingDestroyed())
	{
		return;
	}
	UWorld* World = GetWorld();
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	UVornicGlobalRpcCaller* Caller = Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	if (!Caller)
	{
		// Without a local controller of the expected type there is no way to the server, and the
		// click is dropped.
		return;
	}
	const FVornicGUID Key = State->GetEntityGuid();
	Caller->Server_ApplySceneState(Key);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifySceneState(Key);
	}
}

AVornicSceneStateListerGUIActor::AVornicSceneStateListerGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	// The panel itself stays local; only the chosen state's guid goes to the server, through the
	// controller's caller.
	bReplicates = false;
	// One static serves all listers, so the page class is not loaded again once it has been found.
	static UClass* ListerClass = nullptr;
	SceneStateListerWidgetComponent = VornicNodePanelSurface::MakeRootSurface(*this, TEXT("SceneStateWidget"),
		VornicNodePanelSurface::FindPageClass(ListerClass, VornicSceneStateListerGUIActorLocal::ListerClassPath, UVornicSceneStateListerWidget::StaticClass()));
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
	// Until BeginPlay has stored the widget it is taken from the component, which may not have
	// created it yet, so callers have to expect null.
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
		// A left button still held from before would make the interaction component ignore the
		// press, so it is released first; the pair after it is the click.
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
		Pointer->PressPointerKey(EKeys::LeftMouseButton);
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
	}
}
