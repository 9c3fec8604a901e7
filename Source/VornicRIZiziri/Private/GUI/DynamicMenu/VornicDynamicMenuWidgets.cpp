/*
 * Builds menu rows and items out of a JSON tree and stacks the visible rows on screen. A row
 * creates items from its children, and an item with children creates a nested row, so the two
 * factory methods call each other until the item limit or the depth limit stops them. A click
 * leaves an item as an event for the GUI actor; running the action is a separate call, which looks
 * up a scene state or a sequence in the package of the node that owns the menu. The menu widget
 * keeps its visible rows in a list and refills its box from that list.
 */
#include "GUI/DynamicMenu/VornicDynamicMenuWidgets.h"

#include "Animation/WidgetAnimation.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/Image.h"
#include "Components/Spacer.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "Engine/Engine.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "HAL/FileManager.h"
#include "Misc/LimitSetting.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDynamicMenu, Log, All);

// Slate works with linear colours, so the sRGB bytes are converted: 243 becomes about 0.90, not
// the 0.95 that a plain division by 255 would give.
FLinearColor VornicDynamicMenu::MainColor()
{
	return FLinearColor::FromSRGBColor(FColor(243, 194, 78, 255));
}

// FColor::FromHex accepts a leading # and reads alpha from the last two of eight digits, so
// FF000080 gives full red at about half opacity. With six digits the colour is opaque. Text of a
// length it does not know yields zero in all four channels, which is transparent black.
FLinearColor VornicDynamicMenu::ColorFromHex(const FString& Hex)
{
	return FLinearColor::FromSRGBColor(FColor::FromHex(Hex));
}

FItemData::FItemData() : BorderColor(VornicDynamicMenu::MainColor()) {}

namespace VornicDynamicMenuWidgetsLocal
{
	// The returned pointer leads into the JSON object itself, so it may be used only while that
	// object is alive. Missing, wrongly typed and empty arrays come back as null, which lets
	// callers treat them as one case.
	const TArray<TSharedPtr<FJsonValue>>* NonEmptyChildren(const TSharedPtr<FJsonObject>& Json)
	{
		const TArray<TSharedPtr<FJsonValue>>* Children = nullptr;
		if (!Json.IsValid() || !Json->TryGetArrayField(TEXT("children"), Children) || Children == nullptr || Children->Num() == 0)
		{
			return nullptr;
		}
		return Children;
	}

	// An invalid object or a missing field gives an empty string, so callers test for emptiness
	// instead of checking each step.
	FString StringField(const TSharedPtr<FJsonObject>& Json, const TCHAR* Name)
	{
		FString Value;
		if (Json.IsValid())
		{
			Json->TryGetStringField(Name, Value);
		}
		return Value;
	}

	// Gives a null pointer when the object or the field is missing. StringField accepts that null,
	// so lookups can be chained without a check in between.
	TSharedPtr<FJsonObject> ObjectField(const TSharedPtr<FJsonObject>& Json, const TCHAR* Name)
	{
		const TSharedPtr<FJsonObject>* Found = nullptr;
		return Json.IsValid() && Json->TryGetObjectField(Name, Found) && Found ? *Found : TSharedPtr<FJsonObject>();
	}

	// With null Radii the brush keeps the corner radii it already has; the circle style relies on
	// this.
	void SetBrushShape(FSlateBrush& Brush, ESlateBrushDrawType::Type DrawAs, ESlateBrushRoundingType::Type Rounding, const FVector4* Radii)
	{
		Brush.DrawAs = DrawAs;
		Brush.OutlineSettings.RoundingType = Rounding;
		if (Radii)
		{
			Brush.OutlineSettings.CornerRadii = *Radii;
		}
	}
}

// Items ---------------------------------------------------------------------------------------------

UVornicDynamicMenuItem* UVornicDynamicMenuItem::CreateDynamicMenuItem(AVornicDynamicMenuGUIActor* Actor, UVornicDynamicMenuItem* InParentItem,
	UVornicDynamicMenuRow* Row, const TSharedPtr<FJsonObject>& Json, int32 Depth)
{
	using namespace VornicDynamicMenuWidgetsLocal;
	if (!Json.IsValid() || !IsValid(Actor))
	{
		return nullptr;
	}
	UVornicDynamicMenuWidget* Menu = Actor->GetDynamicMenuWidget();
	if (!Menu || !Actor->ItemClass)
	{
		return nullptr;
	}
	// Static, so the setting object is built on first use and shared by later calls, while its
	// value is asked for again with each item.
	static const TLimitSetting<int32> MaxItems(TEXT("VornicSceneLogic"), TEXT("MaxMenuItems"), VornicDynamicMenu::MaxItems, 1);
	const int32 ItemLimit = MaxItems.Get();
	if (Actor->GetNumItems() >= ItemLimit)
	{
		UE_LOG(LogVornicDynamicMenu, Warning, TEXT("A menu holds at most %d items; the rest are not built"), ItemLimit);
		return nullptr;
	}
	// CreateWidget runs Initialize, so the default outline and the click handler are set up before
	// the JSON style is applied below.
	UVornicDynamicMenuItem* Item = Cast<UVornicDynamicMenuItem>(CreateWidget<UUserWidget>(Menu, Actor->ItemClass));
	if (!Item || !Item->Button)
	{
		return nullptr;
	}
	Item->ParentItem = InParentItem;
	Item->MyRow = Row;
	UWorld* World = Actor->GetWorld();
	Item->ViewerGameState = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	// Has to be set before the style is read: SetIconName loads images through SceneData and gives
	// up without it.
	Item->SceneData = Item->ViewerGameState.IsValid() ? Item->ViewerGameState->GetVornicData() : nullptr;
	Item->MenuOwnerNode = Actor->GetDynamicMenuOwner();
	Item->OnMenuItemClicked.AddUObject(Actor, &AVornicDynamicMenuGUIActor::OnItemClicked_FromUI);
	Item->ItemData.Name = StringField(Json, TEXT("name"));
	Item->ItemData.Id = StringField(Json, TEXT("id"));

	if (const TSharedPtr<FJsonObject> Style = ObjectField(Json, TEXT("style")))
	{
		Item->SetIconName(StringField(Style, TEXT("icon")));
		// Runs even when the border field is missing; the empty text then selects the circle.
		Item->SetButtonBorderStyle(StringField(Style, TEXT("border")));
		const FString Background = StringField(Style, TEXT("background-color"));
		if (!Background.IsEmpty())
		{
			Item->ItemData.BackgroundColor = VornicDynamicMenu::ColorFromHex(Background);
			if (Item->BackgroundBoarder)
			{
				Item->BackgroundBoarder->SetBrushColor(Item->ItemData.BackgroundColor);
			}
		}
		const FString Tint = StringField(Style, TEXT("icon-tint-color"));
		if (!Tint.IsEmpty())
		{
			Item->ItemData.IconTintColor = VornicDynamicMenu::ColorFromHex(Tint);
			if (Item->Image)
			{
				Item->Image->SetColorAndOpacity(Item->ItemData.IconTintColor);
			}
		}
		const FString Outline = StringField(Style, TEXT("border-color"));
		if (!Outline.IsEmpty())
		{
			Item->ItemData.BorderColor = VornicDynamicMenu::ColorFromHex(Outline);
			// Replaces the default outline colour that SetStyling put on during Initialize.
			Item->SetOutlineColors(Item->ItemData.BorderColor);
		}
	}

	if (const TSharedPtr<FJsonObject> Action = ObjectField(Json, TEXT("action")))
	{
		Item->ItemData.ActionType = StringField(Action, TEXT("type"));
		// The type is compared without regard to case, and the payload that fits it is kept: an
		// object for SceneState and Sequence, text for Script. With another type the item is still
		// built, but without a payload.
		if (Item->ItemData.ActionType.Equals(TEXT("SceneState"), ESearchCase::IgnoreCase)
			|| Item->ItemData.ActionType.Equals(TEXT("Sequence"), ESearchCase::IgnoreCase))
		{
			Item->ActionData = ObjectField(Action, TEXT("data"));
		}
		else if (Item->ItemData.ActionType.Equals(TEXT("Script"), ESearchCase::IgnoreCase))
		{
			Item->ItemData.Script = StringField(Action, TEXT("script"));
		}
	}

	// Registered before its children are built, so a parent takes its place under the item limit
	// ahead of its descendants. Building goes depth first: with a limit of 3, a first item with
	// two children uses up the limit and its later siblings are dropped.
	Actor->AddItem(Item);
	if (NonEmptyChildren(Json))
	{
		static const TLimitSetting<int32> MaxRowDepth(TEXT("VornicSceneLogic"), TEXT("MaxMenuRowDepth"), VornicDynamicMenu::MaxRowDepth, 1, 64);
		const int32 DepthLimit = MaxRowDepth.Get();
		// Depth counts rows from the top. With a limit of 2, items at depth 0 may open a row at
		// depth 1 (0 + 1 < 2), but items in that row may not open another (1 + 1 is not below 2)
		// and keep a null ChildRow.
		if (Depth + 1 < DepthLimit)
		{
			Item->ChildRow = UVornicDynamicMenuRow::CreateDynamicMenuRow(Actor, Item, Json, Depth + 1);
		}
		else
		{
			UE_LOG(LogVornicDynamicMenu, Warning, TEXT("Menu rows nest at most %d deep; deeper rows are not built"), DepthLimit);
		}
	}
	return Item;
}

bool UVornicDynamicMenuItem::Initialize()
{
	// UUserWidget::Initialize returns false for a widget that is already initialised, so this
	// early return also keeps the click handler from being bound twice.
	if (!Super::Initialize())
	{
		return false;
	}
	const TCHAR* Missing = !Button ? TEXT("Button is not bound!") : !BackgroundBoarder ? TEXT("BackgroundBorder is not bound!") : !Image ? TEXT("Image is not bound!") : nullptr;
	if (Missing)
	{
		// On-screen debug texts go to the verbose log.
		UE_LOG(LogVornicDynamicMenu, Verbose, TEXT("%s"), Missing);
		return false;
	}
	Button->OnClicked.AddDynamic(this, &UVornicDynamicMenuItem::OnButtonClicked);
	SetStyling();
	return true;
}

// Scaling an FLinearColor scales its alpha too: from alpha 1 the disabled outline ends at 0.5, so
// it is more transparent as well as darker. The current style is copied, changed and set as a
// whole, which preserves the rounding written by SetButtonBorderStyle.
void UVornicDynamicMenuItem::SetOutlineColors(const FLinearColor& Color)
{
	if (!Button)
	{
		return;
	}
	FButtonStyle Style = Button->WidgetStyle;
	Style.Normal.OutlineSettings.Color = FSlateColor(Color);
	Style.Hovered.OutlineSettings.Color = FSlateColor(Color * 1.5f);
	Style.Pressed.OutlineSettings.Color = FSlateColor(Color * 0.8f);
	Style.Disabled.OutlineSettings.Color = FSlateColor(Color * 0.5f);
	Button->SetStyle(Style);
}

void UVornicDynamicMenuItem::SetStyling()
{
	SetOutlineColors(VornicDynamicMenu::MainColor());
}

// Shows the icon at once when its image is already loaded, otherwise starts a load that ends in
// OnLoadingTextureCompleted. An empty name or a file that does not exist leaves the picture alone,
// though ItemData still records the name.
void UVornicDynamicMenuItem::SetIconName(const FString& InIconName)
{
	ItemData.IconName = InIconName;
	if (InIconName.IsEmpty())
	{
		return;
	}
	// Icons come only from the package's own resources folder.
	const FString Path = AVornicResourcesUtils::GetResourcePath(InIconName);
	if (Path.IsEmpty() || !IFileManager::Get().FileExists(*Path))
	{
		return;
	}
	// Bound before either path is taken, because the broadcast for a loaded image and the file
	// load both use this event.
	OnIconLoaded.AddUObject(this, &UVornicDynamicMenuItem::OnLoadingTextureCompleted);
	UVornicData* Data = SceneData.Get();
	if (!Data)
	{
		return;
	}
	const FExternalImagesData Loaded = Data->GetImage(Path);
	if (IsValid(Loaded.Texture))
	{
		OnIconLoaded.Broadcast(Loaded);
		return;
	}
	Data->LoadImageFromFile(Path, OnIconLoaded);
}

void UVornicDynamicMenuItem::OnLoadingTextureCompleted(FExternalImagesData Data)
{
	if (IsValid(Data.Texture) && Image)
	{
		Texture2D = Data.Texture;
		// The second argument makes the image take on the texture's own size.
		Image->SetBrushFromTexture(Data.Texture, true);
	}
}

// Turns the style name into a draw type, a rounding type and optional radii, then applies them to
// the button, the image and the background. Square uses radius 0 and round-square 40. Other text,
// empty included, becomes Circle, where rounding follows half the height and the stored radii stay
// untouched.
void UVornicDynamicMenuItem::SetButtonBorderStyle(const FString& InBorderStyle)
{
	using namespace VornicDynamicMenuWidgetsLocal;
	ESlateBrushDrawType::Type DrawAs = ESlateBrushDrawType::RoundedBox;
	ESlateBrushRoundingType::Type Rounding = ESlateBrushRoundingType::HalfHeightRadius;
	FVector4 Radii(0.0, 0.0, 0.0, 0.0);
	const FVector4* SetRadii = nullptr;
	if (InBorderStyle.Equals(TEXT("Square"), ESearchCase::IgnoreCase))
	{
		ItemData.BorderStyle = InBorderStyle;
		DrawAs = ESlateBrushDrawType::Box;
		Rounding = ESlateBrushRoundingType::FixedRadius;
		SetRadii = &Radii;
	}
	else if (InBorderStyle.Equals(TEXT("round-square"), ESearchCase::IgnoreCase))
	{
		ItemData.BorderStyle = InBorderStyle;
		Rounding = ESlateBrushRoundingType::FixedRadius;
		Radii = FVector4(40.0, 40.0, 40.0, 40.0);
		SetRadii = &Radii;
	}
	else
	{
		ItemData.BorderStyle = TEXT("Circle");
	}
	if (Button)
	{
		FButtonStyle Style = Button->WidgetStyle;
		// The button's state brushes get rounding and radii, but their DrawAs stays as it was,
		// unlike the image and the background below.
		for (FSlateBrush* Brush : {&Style.Normal, &Style.Hovered, &Style.Pressed, &Style.Disabled})
		{
			Brush->OutlineSettings.RoundingType = Rounding;
			if (SetRadii)
			{
				Brush->OutlineSettings.CornerRadii = *SetRadii;
			}
		}
		Button->SetStyle(Style);
	}
	if (Image)
	{
		FSlateBrush Brush = Image->GetBrush();
		SetBrushShape(Brush, DrawAs, Rounding, SetRadii);
		Image->SetBrush(Brush);
	}
	if (BackgroundBoarder)
	{
		FSlateBrush Brush = BackgroundBoarder->Background;
		SetBrushShape(Brush, DrawAs, Rounding, SetRadii);
		BackgroundBoarder->SetBrush(Brush);
	}
}

// Runs SceneState and Sequence actions; other types, Script included, end at the guard below. The
// owner node and the scene data may be gone by the time of the call, so both are checked again.
void UVornicDynamicMenuItem::ExecuteAction()
{
	using namespace VornicDynamicMenuWidgetsLocal;
	const bool bSceneState = ItemData.ActionType.Equals(TEXT("SceneState"), ESearchCase::IgnoreCase);
	const bool bSequence = ItemData.ActionType.Equals(TEXT("Sequence"), ESearchCase::IgnoreCase);
	AVornicTransformNode* Node = MenuOwnerNode.Get();
	UVornicData* Data = SceneData.Get();
	if ((!bSceneState && !bSequence) || !IsValid(Node) || !Data)
	{
		return;
	}
	const int32 PackageID = Node->GetEntityGuid().PackageID;
	// The JSON supplies the guid and the owner node supplies the package, so an item can address
	// objects of its own package only.
	const FVornicGUID Key(PackageID, StringField(ActionData, TEXT("guid")));
	UVornicPackage* Package = Data->GetPackage(PackageID);
	if (!Package)
	{
		return;
	}
	if (bSceneState)
	{
		if (AVornicSceneState* State = Package->FindSceneState(Key))
		{
			State->Apply();
		}
	}
	else if (AVornicAnimationSequence* Sequence = Package->FindSequences(Key))
	{
		Sequence->PlayFromStart();
	}
}

void UVornicDynamicMenuItem::OnButtonClicked()
{
	OnMenuItemClicked.Broadcast(this);
}

// Rows ----------------------------------------------------------------------------------------------

UVornicDynamicMenuRow* UVornicDynamicMenuRow::CreateDynamicMenuRow(AVornicDynamicMenuGUIActor* Actor, UVornicDynamicMenuItem* InParentItem,
	const TSharedPtr<FJsonObject>& Json, int32 Depth)
{
	using namespace VornicDynamicMenuWidgetsLocal;
	const TArray<TSharedPtr<FJsonValue>>* Children = NonEmptyChildren(Json);
	if (!Children || !IsValid(Actor))
	{
		return nullptr;
	}
	UVornicDynamicMenuWidget* Menu = Actor->GetDynamicMenuWidget();
	if (!Menu || !Actor->RowClass)
	{
		return nullptr;
	}
	UVornicDynamicMenuRow* Row = Cast<UVornicDynamicMenuRow>(CreateWidget<UUserWidget>(Menu, Actor->RowClass));
	if (!Row || !Row->HorizontalBox)
	{
		return nullptr;
	}
	// A filling spacer at either end shares the free width equally, which keeps the automatically
	// sized items in the middle.
	auto AddSpacer = [Row]() {
		USpacer* Spacer = Row->WidgetTree->ConstructWidget<USpacer>();
		if (UHorizontalBoxSlot* Slot = Row->HorizontalBox->AddChildToHorizontalBox(Spacer))
		{
			Slot->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
		}
	};
	AddSpacer();
	for (const TSharedPtr<FJsonValue>& Child : *Children)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		// Entries that are not objects are skipped, as are items that cannot be built. A row may
		// therefore hold nothing but its two spacers, and it is still returned.
		if (!Child.IsValid() || !Child->TryGetObject(Object) || !Object)
		{
			continue;
		}
		// The items get this row's own Depth; the number grows where an item opens its child row.
		if (UVornicDynamicMenuItem* Item = UVornicDynamicMenuItem::CreateDynamicMenuItem(Actor, InParentItem, Row, *Object, Depth))
		{
			Row->AddDynamicMenuItem(Item);
		}
	}
	AddSpacer();
	return Row;
}

void UVornicDynamicMenuRow::AddDynamicMenuItem(UVornicDynamicMenuItem* Item)
{
	if (!Item || !HorizontalBox)
	{
		return;
	}
	DynamicMenuItems.Add(Item);
	if (UHorizontalBoxSlot* Slot = HorizontalBox->AddChildToHorizontalBox(Item))
	{
		Slot->SetSize(FSlateChildSize(ESlateSizeRule::Automatic));
		Slot->SetHorizontalAlignment(HAlign_Center);
		Slot->SetVerticalAlignment(VAlign_Center);
		Slot->SetPadding(FMargin(10.f, 0.f, 10.f, 0.f));
	}
}

// The row is made visible first, since a collapsed one would not show the animation. State 0 keeps
// OnShowHideAnimationEnd from collapsing the row when this run ends.
void UVornicDynamicMenuRow::PlayShowAnimation()
{
	SetVisibility(ESlateVisibility::Visible);
	if (ShowHideAnimation)
	{
		PlayAnimation(ShowHideAnimation, 0.f, 1, EUMGSequencePlayMode::Forward, 1.f);
	}
	ShowHideState = 0;
}

void UVornicDynamicMenuRow::OnShowHideAnimationEnd()
{
	if (ShowHideState == 1)
	{
		SetVisibility(ESlateVisibility::Collapsed);
	}
}

// The menu ------------------------------------------------------------------------------------------

void UVornicDynamicMenuWidget::NativeConstruct()
{
	Super::NativeConstruct();
	if (ShowHideAnimation)
	{
		FWidgetAnimationDynamicEvent End;
		// Bound by name through reflection, so the method must stay a UFUNCTION, and renaming it
		// means changing this string too.
		End.BindUFunction(this, TEXT("OnShowHideAnimationEnd"));
		ShowHideAnimation->BindToAnimationFinished(this, End);
	}
}

void UVornicDynamicMenuWidget::AddRow(UVornicDynamicMenuRow* Row)
{
	if (!Row || !VerticalBox)
	{
		return;
	}
	VisibleRows.Add(Row);
	RebuildRows();
}

// Changes the list but not the box: the row's widget stays in the box until RebuildRows runs.
void UVornicDynamicMenuWidget::RemoveLogicalRow(UVornicDynamicMenuRow* Row)
{
	VisibleRows.Remove(Row);
}

// Index 0 is the row that was added first, which is drawn at the bottom. A row that is not in the
// list gives INDEX_NONE.
int32 UVornicDynamicMenuWidget::GetRowLogicalIndex(UVornicDynamicMenuRow* Row) const
{
	if (!Row || !VerticalBox)
	{
		return INDEX_NONE;
	}
	return VisibleRows.IndexOfByKey(Row);
}

int32 UVornicDynamicMenuWidget::GetNumberOfLogicalRows() const
{
	return VerticalBox ? VisibleRows.Num() : 0;
}

UVornicDynamicMenuRow* UVornicDynamicMenuWidget::GetRowAtLogicalIndex(int32 Index) const
{
	return VerticalBox && VisibleRows.IsValidIndex(Index) ? VisibleRows[Index] : nullptr;
}

// Fills the box from top to bottom, so the list is walked backwards. With rows A, B and C added in
// that order, the box holds the spacer, C, B and A: the filling spacer pushes the rows down, and a
// new row appears above the older ones.
void UVornicDynamicMenuWidget::RebuildRows()
{
	if (!VerticalBox)
	{
		return;
	}
	VerticalBox->ClearChildren();
	USpacer* Spacer = WidgetTree->ConstructWidget<USpacer>();
	if (UVerticalBoxSlot* Slot = VerticalBox->AddChildToVerticalBox(Spacer))
	{
		Slot->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
	}
	for (int32 Index = VisibleRows.Num() - 1; Index >= 0; --Index)
	{
		if (UVerticalBoxSlot* Slot = VerticalBox->AddChildToVerticalBox(VisibleRows[Index]))
		{
			Slot->SetSize(FSlateChildSize(ESlateSizeRule::Automatic));
			Slot->SetHorizontalAlignment(HAlign_Center);
			Slot->SetVerticalAlignment(VAlign_Bottom);
			Slot->SetPadding(FMargin(0.f, 10.f, 0.f, 10.f));
		}
	}
}

void UVornicDynamicMenuWidget::InstantHide()
{
	SetVisibility(ESlateVisibility::Collapsed);
	// With this state OnShowHideAnimationEnd does nothing if an animation is still running, so the
	// component is not hidden a second time.
	ShowHideState = 3;
	if (AVornicDynamicMenuGUIActor* Actor = MenuActor.Get())
	{
		Actor->HideWidgetComponent_Internal();
	}
}

// State 1 alone leads to hiding, so the end of an animation played in another state leaves the
// menu as it is.
void UVornicDynamicMenuWidget::OnShowHideAnimationEnd()
{
	if (ShowHideState == 1 && MenuActor.IsValid())
	{
		SetVisibility(ESlateVisibility::Collapsed);
		MenuActor->HideWidgetComponent_Internal();
	}
}
