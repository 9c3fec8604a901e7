// The classic object list widgets: an item (label, picture, button) that announces its clicks, a
// named list of items, and the sliding options sheet that holds the lists.
#pragma once

#include "CoreMinimal.h"
#include "Animation/WidgetAnimation.h"
#include "GUI/VornicUserWidget.h"
#include "VornicClassicWidgets.generated.h"

class UButton;
class UImage;
class UScrollBox;
class UTextBlock;
class UTexture;
class UVornicItem;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FObjectClicked, UVornicItem*, item);

// One entry of an object list ("/Game/VornicGUI/VornicItemUI").
UCLASS()
class VORNICRIZIZIRI_API UVornicItem : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// Listens to the button and shows the label and picture.
	void NativeConstruct() override;
	void NativeDestruct() override;

	UFUNCTION(BlueprintCallable)
	void ObjectButtonClicked();
	UFUNCTION(BlueprintCallable)
	void ObjectCreated(UVornicItem* ObjectNam) { (void)ObjectNam; }

	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* Text = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UButton* ObjectButton = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UImage* ItemImage = nullptr;
	UPROPERTY()
	FString ItemName;
	UPROPERTY()
	UTexture* Image = nullptr;
	UPROPERTY(BlueprintAssignable)
	FObjectClicked OnObjectClicked;
};

// A titled group of items in a scroll box ("/Game/VornicGUI/VornicListUI").
UCLASS()
class VORNICRIZIZIRI_API UVornicItemList : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UVornicItemList();
	// Shows the title and puts the items into the scroll box, in order.
	void NativeConstruct() override;
	void NativeDestruct() override;

	UPROPERTY()
	FString ListName;
	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* NameText = nullptr;
	UPROPERTY()
	TArray<UVornicItem*> items;
	UPROPERTY(meta = (BindWidgetOptional))
	UScrollBox* ObjectsElements = nullptr;
	UPROPERTY()
	TSubclassOf<UVornicItem> ObjectElementClass;
};

// The options sheet ("/Game/VornicGUI/VornicOptionsUI"): slides in when constructed, and out on any
// of its three buttons; at the end of the slide-out it leaves its parent, except in headset mode.
UCLASS()
class VORNICRIZIZIRI_API UVornicOptions : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	void NativeConstruct() override;
	void NativeDestruct() override;

	UFUNCTION(BlueprintCallable)
	void ShowPlaceAction();
	UFUNCTION(BlueprintCallable)
	void OkButtonAction();
	UFUNCTION(BlueprintCallable)
	void CancelButtonAction();
	UFUNCTION(BlueprintCallable)
	void AnimEnding();

	UPROPERTY()
	TArray<UVornicItemList*> Groups;
	UPROPERTY(meta = (BindWidgetAnimOptional))
	UWidgetAnimation* AnimationForScroll = nullptr;
	UPROPERTY(meta = (BindWidgetAnimOptional))
	UWidgetAnimation* ReverseAnimationForScroll = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* NameText = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UButton* OkButton = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UButton* CancelButton = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UButton* ShowAllButton = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UScrollBox* GroupsListBox = nullptr;
	// Bound to AnimEnding: the end of the slide-out.
	FWidgetAnimationDynamicEvent Del;

private:
	void SlideOut();
};
