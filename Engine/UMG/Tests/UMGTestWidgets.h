// Reflected types of the widget tests: a small form (title, a row of two buttons, a scrolling list)
// that counts its construction, ticks and clicks.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Components/SlateWrapperTypes.h"
#include "GameFramework/HUD.h"
#include "Types/SlateEnums.h"
#include "UMGTestWidgets.generated.h"

class UButton;
class UScrollBox;
class UTextBlock;

UCLASS()
class UTestFormWidget : public UUserWidget
{
	GENERATED_BODY()
public:
	void NativeOnInitialized() override;
	void NativeConstruct() override { ++Constructs; }
	void NativeDestruct() override { ++Destructs; }
	void NativeTick(const FGeometry&, float) override { ++Ticks; }

	UFUNCTION()
	void HandleOk() { ++OkClicks; }
	UFUNCTION()
	void HandleCancel() { ++CancelClicks; }

	UTextBlock* Title = nullptr;
	UButton* Ok = nullptr;
	UTextBlock* OkLabel = nullptr;
	UButton* Cancel = nullptr;
	UScrollBox* List = nullptr;
	int32 Constructs = 0;
	int32 Destructs = 0;
	int32 Ticks = 0;
	int32 OkClicks = 0;
	int32 CancelClicks = 0;
};

// A HUD that draws the boxes it is given and records what its boxes are told.
UCLASS()
class ARecordingHUD : public AHUD
{
	GENERATED_BODY()
public:
	struct FBox
	{
		FVector2D Position;
		FVector2D Size;
		FName Name;
		bool bConsumesInput;
		int32 Priority;
	};
	void DrawHUD() override
	{
		for (const FBox& B : Boxes)
		{
			AddHitBox(B.Position, B.Size, B.Name, B.bConsumesInput, B.Priority);
		}
	}
	void NotifyHitBoxClick(FName BoxName) override { Log.Add(TEXT("click ") + BoxName.ToString()); }
	void NotifyHitBoxRelease(FName BoxName) override { Log.Add(TEXT("release ") + BoxName.ToString()); }
	void NotifyHitBoxBeginCursorOver(FName BoxName) override { Log.Add(TEXT("over ") + BoxName.ToString()); }
	void NotifyHitBoxEndCursorOver(FName BoxName) override { Log.Add(TEXT("out ") + BoxName.ToString()); }
	FString TakeLog()
	{
		const FString Joined = FString::Join(Log, TEXT(", "));
		Log.Reset();
		return Joined;
	}

	TArray<FBox> Boxes;
	TArray<FString> Log;
};

// Records what a text box reports.
UCLASS()
class UTextBoxRecorder : public UObject
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void Changed(const FText& Text) { Changes.Add(Text.ToString()); }
	UFUNCTION()
	void Committed(const FText& Text, ETextCommit::Type Method)
	{
		Commits.Add(Text.ToString());
		LastMethod = Method;
	}

	TArray<FString> Changes;
	TArray<FString> Commits;
	ETextCommit::Type LastMethod = ETextCommit::Default;
};

class UWidgetAnimation;
class UImage;

// Records the events of check boxes, sliders, animations and menus; makes menus.
UCLASS()
class UUMGEventRecorder : public UObject
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void CheckChanged(bool bChecked) { Checks.Add(bChecked); }
	UFUNCTION()
	void ValueChanged(float Value) { Values.Add(Value); }
	UFUNCTION()
	void AnimationEnded() { ++Ended; }
	UFUNCTION()
	void AnimationBegan() { ++Began; }
	UFUNCTION()
	UWidget* MakeMenu();
	// A widget's press, answered handled while bHandlePresses.
	UFUNCTION()
	FEventReply Pressed(FGeometry Geometry, const FPointerEvent& MouseEvent)
	{
		PressedAt.Add(Geometry.AbsoluteToLocal(MouseEvent.GetScreenSpacePosition()));
		return FEventReply(bHandlePresses);
	}

	TArray<FVector2D> PressedAt;
	bool bHandlePresses = true;
	TArray<bool> Checks;
	TArray<float> Values;
	int32 Ended = 0;
	int32 Began = 0;
	UWidget* Menu = nullptr;
};

// A widget whose tree comes from a designer layout: members bound by name.
UCLASS()
class UTestBoundWidget : public UUserWidget
{
	GENERATED_BODY()
public:
	void OnAnimationFinished(const UWidgetAnimation* Animation) override { Finished.Add(Animation); }

	UPROPERTY(meta = (BindWidget))
	UTextBlock* Title = nullptr;
	UPROPERTY(meta = (BindWidget))
	UButton* Accept = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UImage* Badge = nullptr;
	UPROPERTY(meta = (BindWidgetAnim))
	UWidgetAnimation* FadeIn = nullptr;
	UPROPERTY(meta = (BindWidgetAnimOptional))
	UWidgetAnimation* Missing = nullptr;

	TArray<const UWidgetAnimation*> Finished;
};
