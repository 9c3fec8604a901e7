/*
 * Puts a quiz widget on a panel in the world, above the node that owns it, and turns pointer hits
 * into widget input. The widget is created on demand by GetQuizWidget, and BeginPlay gives it a
 * pointer back to this actor. OnGUIHit must first record a pointer's hit on the panel; press,
 * release and wheel are ignored for a pointer without that record, and EndGUIHit removes it. The
 * hovered component that OnGUIHit stores also feeds GetInteractionProgress, which measures how
 * long the gaze rests on one element. On a dedicated server there is no panel.
 */
#include "GUI/Quiz/VornicQuizGUIActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GUI/Quiz/VornicQuizWidget.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicHardwareManager.h"
#include "Materials/MaterialInterface.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"

namespace VornicQuizPanel
{
	const TCHAR* const MaterialPath = TEXT("MaterialInstanceConstant'/Game/VornicGUI/GUIMaterials/M_QuizMaterial.M_QuizMaterial'");
	const TCHAR* const WidgetClassPath = TEXT("'/Game/VornicGUI/Quiz/VornicQuizUI'");

	// The gaze dwell, shared by every quiz panel of the process.
	struct FDwell
	{
		// Seconds the gaze has rested on LastTargetButton so far.
		float ProgressTimer = 0.0f;
		// Weak, so the shared state neither keeps a closed quiz's widgets alive nor compares equal
		// to a live element after they are gone.
		TWeakObjectPtr<UWidget> LastTargetButton;
		// The element whose dwell has completed; it blocks a repeat until the gaze reaches another
		// element or the dwell is reset.
		TWeakObjectPtr<UWidget> LastTriggeredButton;
	};

	FDwell& Dwell()
	{
		static FDwell State;
		return State;
	}

	UMaterialInterface* FindMaterial()
	{
		// Looked up once per process, again only while it is not found.
		static TWeakObjectPtr<UMaterialInterface> WidgetMaterialFinder;
		// The weak pointer does not keep the material loaded, so after garbage collection the next
		// call loads it again.
		if (!WidgetMaterialFinder.IsValid())
		{
			WidgetMaterialFinder = LoadObject<UMaterialInterface>(nullptr, MaterialPath, nullptr, LOAD_NoWarn);
		}
		return WidgetMaterialFinder.Get();
	}

	UClass* FindWidgetClass()
	{
		UClass* Found = LoadClass<UVornicQuizWidget>(nullptr, WidgetClassPath);
		// The native class is the fallback, so the result is not null even when the asset cannot
		// be loaded.
		return Found ? Found : UVornicQuizWidget::StaticClass();
	}
}

AVornicQuizGUIActor::AVornicQuizGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	WidgetMaterial = VornicQuizPanel::FindMaterial();
	// Class defaults are made while classes register: they take the native widget class.
	UClass* WidgetClass = HasAnyFlags(RF_ClassDefaultObject) ? UVornicQuizWidget::StaticClass() : VornicQuizPanel::FindWidgetClass();
	// The component stays null on a dedicated server, which is why the other methods test
	// QuizWidgetComponent before they use it.
	if (IsRunningDedicatedServer())
	{
		return;
	}
	QuizWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("QuizWidget"));
	QuizWidgetComponent->SetRelativeLocation(FVector::ZeroVector);
	QuizWidgetComponent->SetRelativeScale3D(FVector(0.1));
	QuizWidgetComponent->SetWidgetClass(WidgetClass);
	// Starts hidden, children included, in step with bQuizShown = false below; ShowQuiz keeps the
	// two together from then on.
	QuizWidgetComponent->SetVisibility(false, true);
	// Query collision lets traces hit the panel without physics, and it also makes the component
	// count in the bounds that SetInitialLocation asks for.
	QuizWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	SetRootComponent(QuizWidgetComponent);
	QuizWidget = nullptr;
	bQuizShown = false;
	// These turns act on the root, so they must follow SetRootComponent. Each is applied in the
	// frame left by the one before (pitch 180, roll 90, then yaw 90), so changing their order
	// turns the panel another way.
	AddActorLocalRotation(FRotator(180.0, 0.0, 0.0));
	AddActorLocalRotation(FRotator(0.0, 0.0, 90.0));
	AddActorLocalRotation(FRotator(0.0, 90.0, 0.0));
}

void AVornicQuizGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	ActivateGUI();
	if (UVornicQuizWidget* Widget = GetQuizWidget())
	{
		// The widget and its start page reach the panel and its OwnerNode through this pointer,
		// for events, the final mark and closing.
		Widget->QuizOwner = this;
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::OpacitySRGB, QuizWidgetComponent);
	if (QuizWidgetComponent)
	{
		// The panel's own material replaces the one the draw mode chose.
		QuizWidgetComponent->SetMaterial(0, WidgetMaterial);
		QuizWidgetComponent->SetBlendMode(EWidgetBlendMode::Transparent);
	}
}

void AVornicQuizGUIActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
}

// Returns the cached widget, or has the component create it on first use, so callers need not wait
// for BeginPlay. The result is null on a dedicated server, without a component, or when the
// component's widget is of another class.
UVornicQuizWidget* AVornicQuizGUIActor::GetQuizWidget()
{
	if (GetNetMode() == NM_DedicatedServer || !QuizWidgetComponent)
	{
		return nullptr;
	}
	if (!IsValid(QuizWidget))
	{
		if (!QuizWidgetComponent->GetUserWidgetObject())
		{
			QuizWidgetComponent->InitWidget();
		}
		QuizWidget = Cast<UVornicQuizWidget>(QuizWidgetComponent->GetUserWidgetObject());
	}
	return QuizWidget;
}

void AVornicQuizGUIActor::SetQuizData(UVornicQuestionList* List)
{
	if (UVornicQuizWidget* Widget = GetQuizWidget())
	{
		Widget->SetQuizData(List);
	}
}

void AVornicQuizGUIActor::SetQuizOwner(AVornicTransformNode* Node)
{
	// Must be set before SetInitialLocation, which measures OwnerNode and only tests its parameter
	// for null.
	OwnerNode = Node;
	SetInitialLocation(Node);
	// The widget component is the root, so this replaces the 0.1 scale from the constructor.
	SetActorRelativeScale3D(FVector(0.15));
}

void AVornicQuizGUIActor::SetInitialLocation(AVornicTransformNode* Node)
{
	if (!Node || !IsValid(OwnerNode) || GetNetMode() == NM_DedicatedServer || !QuizWidgetComponent)
	{
		return;
	}
	const FBox Box = OwnerNode->GetOverallBoundingBox();
	const double NodeHeight = Box.Max.Z - Box.Min.Z;
	FVector PanelOrigin;
	FVector PanelExtent;
	GetActorBounds(true, PanelOrigin, PanelExtent, false);
	// GetActorBounds gives half sizes, hence the doubling.
	const double PanelHeight = PanelExtent.Z * 2.0;
	// Measured from the centre of the node's box. A node 100 high with a panel 40 high gives 100 +
	// 30 = 130, which is 80 above the top of the box.
	const double Lift = NodeHeight + PanelHeight * 3.0 * 0.25;
	QuizWidgetComponent->SetWorldLocation(Box.GetCenter() + Lift * FVector::UpVector);
}

// Hiding only switches the component off; the widget keeps its page, answers and running timers,
// so showing it again continues where it was.
void AVornicQuizGUIActor::ShowQuiz(bool bShow)
{
	if (GetNetMode() == NM_DedicatedServer || !QuizWidgetComponent)
	{
		return;
	}
	if (!bShow)
	{
		bQuizShown = false;
		QuizWidgetComponent->SetVisibility(false, true);
		return;
	}
	if (UVornicQuizWidget* Widget = GetQuizWidget())
	{
		Widget->SetVisibility(ESlateVisibility::Visible);
	}
	QuizWidgetComponent->SetVisibility(true, true);
	bQuizShown = true;
}

void AVornicQuizGUIActor::ToggleView(UVornicUserWidget* Widget, FVornicEventData EventData)
{
	(void)Widget;
	(void)EventData;
	ShowQuiz(!bQuizShown);
}

void AVornicQuizGUIActor::SelfDestroy()
{
	Destroy(false, true);
}

void AVornicQuizGUIActor::HandleOnClickfromBrowser(const FString& Message)
{
	if (GEngine)
	{
		// Key -1 adds a new line for each message instead of replacing an earlier one.
		GEngine->AddOnScreenDebugMessage(-1, 15.0f, FColor::Red, Message, true, FVector2D(1.0, 1.0));
	}
}

bool AVornicQuizGUIActor::IsPointerOnPanel(int32 PointerIndex) const
{
	const TWeakObjectPtr<UPrimitiveComponent>* Entry = HitComponents.Find(PointerIndex);
	// The component is tested for null first, because a record whose component was destroyed also
	// yields null and would otherwise match.
	return Entry && QuizWidgetComponent && Entry->Get() == QuizWidgetComponent;
}

// Nothing is recorded until the hit, the widget path and the character have all been checked. A
// false result leaves an earlier record of this pointer in place; EndGUIHit is what removes it.
bool AVornicQuizGUIActor::OnGUIHit(const FHitResult& Hit, int32 PointerIndex)
{
	if (GetNetMode() == NM_DedicatedServer || !QuizWidgetComponent || Hit.GetComponent() != QuizWidgetComponent)
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, QuizWidgetComponent, Path);
	if (!IsValidHitOnWidget(Path))
	{
		return false;
	}
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return false;
	}
	if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(PointerIndex))
	{
		// Hands the trace result to the interaction component, so that its key and wheel calls act
		// on the spot that was hit. Without such a component the hit is still recorded.
		Interaction->SetCustomHitResult(Hit);
	}
	HoveredWidgetComponent = Cast<UWidgetComponent>(Hit.GetComponent());
	HitComponents.Add(PointerIndex, Hit.GetComponent());
	return true;
}

void AVornicQuizGUIActor::EndGUIHit(int32 PointerIndex)
{
	if (!HitComponents.Contains(PointerIndex))
	{
		return;
	}
	if (IsPointerOnPanel(PointerIndex))
	{
		if (IVornicCharacterInterface* Character = GetOwningCharacter())
		{
			if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(PointerIndex))
			{
				// An empty hit takes the pointer off the widget, so nothing stays hovered there.
				Interaction->SetCustomHitResult(FHitResult());
			}
			HoveredWidgetComponent.Reset();
		}
	}
	HitComponents.Remove(PointerIndex);
}

void AVornicQuizGUIActor::OnPress(int32 PointerIndex)
{
	if (!IsPointerOnPanel(PointerIndex))
	{
		return;
	}
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	const AVornicController* Controller = Character->GetSimController();
	// Without a controller the device is unknown and the press is sent.
	if (Controller)
	{
		// Touch screens click on release; a phone headset presses like a controller.
		if (Controller->DeviceData.Platform == EOSPlatform::eIOS)
		{
			return;
		}
		if (Controller->DeviceData.Platform == EOSPlatform::eAndroid && Controller->DeviceData.DeviceCategory != EDeviceCategory::eStandaloneHMD)
		{
			return;
		}
	}
	if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(PointerIndex))
	{
		Interaction->PressPointerKey(EKeys::LeftMouseButton);
	}
}

void AVornicQuizGUIActor::OnRelease(int32 PointerIndex)
{
	if (!IsPointerOnPanel(PointerIndex))
	{
		return;
	}
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(PointerIndex))
	{
		// On an eIOS device of category eTouchScreen, OnPress sent nothing, so this release ends
		// no press and the pair below makes the click.
		Interaction->ReleasePointerKey(FKey(TEXT("LeftMouseButton")));
		const AVornicController* Controller = Character->GetSimController();
		if (Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
		{
			// A whole click where the press did not press.
			Interaction->PressPointerKey(FKey(TEXT("LeftMouseButton")));
			Interaction->ReleasePointerKey(FKey(TEXT("LeftMouseButton")));
		}
	}
	// The pointer's record in HitComponents stays, but the dwell reads as zero until OnGUIHit
	// stores the component again.
	HoveredWidgetComponent.Reset();
}

void AVornicQuizGUIActor::OnMouseWheel(float Delta, int32 PointerIndex)
{
	if (!IsPointerOnPanel(PointerIndex))
	{
		return;
	}
	IVornicCharacterInterface* Character = GetOwningCharacter();
	UWidgetInteractionComponent* Interaction = Character ? Character->GetWidgetInteraction(PointerIndex) : nullptr;
	if (Interaction)
	{
		Interaction->ScrollWheel(Delta);
	}
}

void AVornicQuizGUIActor::ResetDwell()
{
	// Forgets the triggered element too, so the same element can complete a new dwell afterwards.
	VornicQuizPanel::Dwell() = VornicQuizPanel::FDwell();
}

// Returns the dwell on the hovered element, where a value above 1 means completed. It adds
// DeltaSeconds on each call, so it has to be called once per frame.
float AVornicQuizGUIActor::GetInteractionProgress(float DeltaSeconds)
{
	VornicQuizPanel::FDwell& State = VornicQuizPanel::Dwell();
	if (!HoveredWidgetComponent.IsValid())
	{
		ResetDwell();
		return 0.0f;
	}
	if (HoveredWidgetComponent.Get() != QuizWidgetComponent)
	{
		return 0.0f;
	}
	UVornicQuizWidget* Widget = GetQuizWidget();
	UWidget* Element = Widget ? Widget->GetHoveredElement() : nullptr;
	// Must come before the comparison below: an empty weak pointer yields null and would match a
	// null element.
	if (!Element)
	{
		ResetDwell();
		return 0.0f;
	}
	if (Element == State.LastTriggeredButton.Get())
	{
		// A completed dwell does not repeat while the gaze stays on the element.
		State.LastTargetButton.Reset();
		State.ProgressTimer = 0.0f;
		return 0.0f;
	}
	// The gaze is on another element, so the one triggered before may trigger again later.
	State.LastTriggeredButton.Reset();
	const float Start = Element == State.LastTargetButton.Get() ? State.ProgressTimer : 0.0f;
	State.ProgressTimer = Start + DeltaSeconds;
	State.LastTargetButton = Element;
	// Completion takes more than two seconds. With steps of 0.5 s the calls return 0.25, 0.5,
	// 0.75, 1.0 and 1.25; the fifth marks the element as triggered and the sixth returns 0.
	const float Progress = (Start + DeltaSeconds) * 0.5f;
	if (Progress > 1.0f)
	{
		State.LastTriggeredButton = Element;
	}
	return Progress;
}
