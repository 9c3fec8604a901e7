// The widgets of a node's dynamic menu, built from the menu JSON a package author wrote: a button per
// item (icon, shape, colours, an action run on the server), a row per "children" array, and the menu
// widget that stacks the open rows from the root row at the bottom upwards.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicMenuWidgets.generated.h"

class AVornicDynamicMenuGUIActor;
class AVornicTransformNode;
class AVornicViewerGameState;
class FJsonObject;
class UBorder;
class UButton;
class UHorizontalBox;
class UImage;
class UTexture2D;
class UVerticalBox;
class UVornicDynamicMenuItem;
class UVornicDynamicMenuRow;
class UWidgetAnimation;

// The data record of one menu item.
struct VORNICRIZIZIRI_API FItemData
{
	FString Id;
	FString Name;
	FString IconName;
	FString BorderStyle;
	FLinearColor IconTintColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
	FLinearColor BorderColor;
	FLinearColor BackgroundColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	FString ActionType;
	FString Script;

	FItemData();
};

namespace VornicDynamicMenu
{
	// The theme colour, sRGB (243, 194, 78), as a linear colour.
	VORNICRIZIZIRI_API FLinearColor MainColor();
	// A hexadecimal colour as a linear colour (a text of a length the reader refuses: transparent black).
	VORNICRIZIZIRI_API FLinearColor ColorFromHex(const FString& Hex);
	// Rows nested deeper than this are not built.
	constexpr int32 MaxRowDepth = 16;
	// Items of one menu beyond this are not built.
	constexpr int32 MaxItems = 1024;
}

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicDynamicMenuItemEvent, UVornicDynamicMenuItem*);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicDynamicMenuIconLoaded, FExternalImagesData);

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicMenuItem : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// One item from its JSON object, in the row, under the parent item (none in the root row).
	static UVornicDynamicMenuItem* CreateDynamicMenuItem(AVornicDynamicMenuGUIActor* Actor, UVornicDynamicMenuItem* InParentItem, UVornicDynamicMenuRow* Row,
		const TSharedPtr<FJsonObject>& Json, int32 Depth = 0);

	bool Initialize() override;
	void SetStyling() override;
	// Loads the icon from the package's resources folder (a name that leaves it loads nothing).
	void SetIconName(const FString& InIconName);
	// "Square", "round-square" (any case) or the circle for anything else.
	void SetButtonBorderStyle(const FString& InBorderStyle);
	// Applies the scene state or plays the sequence the action names (server side of a click).
	void ExecuteAction();
	UFUNCTION()
	void OnButtonClicked();
	void OnLoadingTextureCompleted(FExternalImagesData Data);
	// The button's outline colours: the colour normal, x1.5 hovered, x0.8 pressed, x0.5 disabled.
	void SetOutlineColors(const FLinearColor& Color);

	FVornicDynamicMenuItemEvent OnMenuItemClicked;
	UPROPERTY()
	UVornicDynamicMenuRow* ChildRow = nullptr;
	UPROPERTY()
	UVornicDynamicMenuRow* MyRow = nullptr;
	UPROPERTY()
	UVornicDynamicMenuItem* ParentItem = nullptr;
	UPROPERTY(meta = (BindWidget))
	UBorder* BackgroundBoarder = nullptr;
	UPROPERTY(meta = (BindWidget))
	UImage* Image = nullptr;
	UPROPERTY(meta = (BindWidget))
	UButton* Button = nullptr;
	UPROPERTY()
	UTexture2D* Texture2D = nullptr;
	FVornicDynamicMenuIconLoaded OnIconLoaded;
	TWeakObjectPtr<AVornicViewerGameState> ViewerGameState;
	TWeakObjectPtr<UVornicData> SceneData;
	TWeakObjectPtr<AVornicTransformNode> MenuOwnerNode;
	TSharedPtr<FJsonObject> ActionData;
	FItemData ItemData;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicMenuRow : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// The row of the JSON object's "children" (none without them).
	static UVornicDynamicMenuRow* CreateDynamicMenuRow(AVornicDynamicMenuGUIActor* Actor, UVornicDynamicMenuItem* InParentItem, const TSharedPtr<FJsonObject>& Json,
		int32 Depth = 0);

	void AddDynamicMenuItem(UVornicDynamicMenuItem* Item);
	void PlayShowAnimation();
	UFUNCTION(BlueprintCallable)
	void OnShowHideAnimationEnd();

	// 0 shown, 1 hiding, 3 hidden.
	int32 ShowHideState = 0;
	UPROPERTY(meta = (BindWidget))
	UHorizontalBox* HorizontalBox = nullptr;
	UPROPERTY()
	TArray<UVornicDynamicMenuItem*> DynamicMenuItems;
	UPROPERTY(meta = (BindWidgetAnimOptional))
	UWidgetAnimation* ShowHideAnimation = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicMenuWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	void NativeConstruct() override;
	void SetDynamicMenuOwner(TWeakObjectPtr<AVornicDynamicMenuGUIActor> InMenuActor) { MenuActor = InMenuActor; }

	// The open rows: index 0 the root row, each further one the sub-row of a clicked item of the one
	// before it.
	void AddRow(UVornicDynamicMenuRow* Row);
	void RemoveLogicalRow(UVornicDynamicMenuRow* Row);
	void RebuildRows();
	int32 GetRowLogicalIndex(UVornicDynamicMenuRow* Row) const;
	int32 GetNumberOfLogicalRows() const;
	UVornicDynamicMenuRow* GetRowAtLogicalIndex(int32 Index) const;
	void InstantHide();
	UFUNCTION(BlueprintCallable)
	void OnShowHideAnimationEnd();

	UPROPERTY(meta = (BindWidgetAnimOptional))
	UWidgetAnimation* ShowHideAnimation = nullptr;
	UPROPERTY(meta = (BindWidget))
	UVerticalBox* VerticalBox = nullptr;
	int32 ShowHideState = 0;
	UPROPERTY()
	TArray<UVornicDynamicMenuRow*> VisibleRows;
	TWeakObjectPtr<AVornicDynamicMenuGUIActor> MenuActor;
};
