// The in-world message box of a scene node: a title and a text above the node, turned towards the
// viewer, opened and closed with an animation. Its title, text and shown state replicate to every
// machine; a click on it closes it for everybody.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMessageBoxGUIActor.generated.h"

class AVornicMessageBoxGUIActor;
class AVornicTransformNode;
class UBorder;
class UButton;
class UPrimitiveComponent;
class UTextBlock;
class UWidgetAnimation;
class UWidgetComponent;

USTRUCT()
struct VORNICRIZIZIRI_API FRepMessageBoxProperties
{
	GENERATED_BODY()

	UPROPERTY()
	FString Text;
	UPROPERTY()
	FString Title;
	UPROPERTY()
	bool bShow = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicMessageBoxWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	void NativeOnInitialized() override;
	// Rest colours.
	void NativeConstruct() override;
	void SetMessageBoxOwner(TWeakObjectPtr<AVornicMessageBoxGUIActor> InActor) { MessageBoxActor = InActor; }
	void SetTitle(const FString& InTitle);
	void SetText(const FString& InText);
	void SetRestColors();
	void SetHoverColors();

	// A click on the title or the body closes the box on every machine.
	UFUNCTION(BlueprintCallable)
	void OnTitleClicked();
	UFUNCTION(BlueprintCallable)
	void OnBodyClicked();
	UFUNCTION(BlueprintCallable)
	void OnHitStart() { SetHoverColors(); }
	UFUNCTION(BlueprintCallable)
	void OnHitEnd() { SetRestColors(); }
	// Finishes a hiding: the widget collapses and the panel hides.
	UFUNCTION(BlueprintCallable)
	void OnShowHideAnimationEnd();

	TWeakObjectPtr<AVornicMessageBoxGUIActor> MessageBoxActor;
	// 0 shown, 1 hiding.
	int32 ShowHideState = 0;
	UPROPERTY(meta = (BindWidgetAnimOptional))
	UWidgetAnimation* ShowHideAnimation = nullptr;
	UPROPERTY(BlueprintReadOnly)
	FString Text;
	UPROPERTY(BlueprintReadOnly)
	FString Title;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FLinearColor TitleBackColor = FLinearColor(0.f, 0.f, 0.f, 1.f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FLinearColor TextBackColor = FLinearColor(0.05f, 0.05f, 0.05f, 1.f);
	UPROPERTY(EditAnywhere)
	FLinearColor HeighlightColor = FLinearColor::White;
	UPROPERTY(meta = (BindWidget))
	UButton* BodyButton = nullptr;
	// The layout's title button, texts and backgrounds (when it has them).
	UPROPERTY(meta = (BindWidgetOptional))
	UButton* TitleButton = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* TitleText = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UTextBlock* BodyText = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UBorder* TitleBackground = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UBorder* TextBackground = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicMessageBoxGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicMessageBoxGUIActor();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void PostNetInit() override;
	void Tick(float DeltaSeconds) override;
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;

	// Binds the box to its node and places it above the node.
	void SetMessageBoxOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetMessageBoxOwner() const;

	// Shows (translated texts, open animation) or hides (close animation) on this machine.
	void ShowMessageBox(bool bShow);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ShowMessageBox(bool bShow);
	void ToggleView() { ShowMessageBox(!bMessageBoxShown); }
	UFUNCTION()
	void ToggleView(UVornicUserWidget* Sender, FVornicEventData Data)
	{
		(void)Sender;
		(void)Data;
		ToggleView();
	}
	bool IsMessageBoxShown() const { return bMessageBoxShown; }
	UVornicMessageBoxWidget* GetMessageBoxWidget();
	UWidgetComponent* GetMessageBoxWidgetComponent() const { return MessageBoxWidgetComponent; }
	void UpdateMessageBoxWithView();
	UFUNCTION()
	void SelfDestroy() { Destroy(); }

	// Applies the replicated texts and shown state.
	UFUNCTION()
	void OnRep_MessageBoxProperties();

	UPROPERTY(ReplicatedUsing = OnRep_MessageBoxProperties)
	FRepMessageBoxProperties RepProperties;

protected:
	// The text as the scene's language shows it.
	FString Translated(const FString& Source) const;

	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> HitComponents;
	UPROPERTY(Transient)
	UVornicMessageBoxWidget* MessageBoxWidget = nullptr;
	UPROPERTY()
	UWidgetComponent* MessageBoxWidgetComponent = nullptr;
	TWeakObjectPtr<AVornicTransformNode> MessageBoxOwner;
	bool bMessageBoxShown = false;
};
