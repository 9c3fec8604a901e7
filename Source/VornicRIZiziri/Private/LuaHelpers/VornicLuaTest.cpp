#include "LuaHelpers/VornicLuaTest.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GameFramework/PlayerInput.h"
#include "Managers/VornicCollab.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "Engine/Texture2D.h"
#include "TimerManager.h"

namespace
{
	FString NoNode(const FString& Name)
	{
		return FString::Printf(TEXT("!no node named %s"), *Name);
	}

	bool IsHexDigits(const FString& Text)
	{
		for (const TCHAR C : Text)
		{
			if (!FChar::IsHexDigit(C))
			{
				return false;
			}
		}
		return true;
	}
}

bool UVornicLuaTest::IsTestMode()
{
	return FParse::Param(FCommandLine::Get(), TEXT("luatest"));
}

AVornicTransformNode* UVornicLuaTest::FindNode(const FString& Name) const
{
	const AVornicEventManager* Events = EventManager.Get();
	const UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	if (!Data)
	{
		return nullptr;
	}
	FString Base = Name;
	FString Prefix;
	int32 Hash = INDEX_NONE;
	if (Name.FindLastChar(TEXT('#'), Hash) && Hash > 0)
	{
		const FString Suffix = Name.Mid(Hash + 1).ToLower();
		if (Suffix.Len() >= 4 && Suffix.Len() <= 32 && IsHexDigits(Suffix))
		{
			Base = Name.Left(Hash);
			Prefix = Suffix;
		}
	}
	const TArray<AVornicTransformNode*> Found = Data->GetUObjectEntitiesByName(Base);
	if (Prefix.IsEmpty())
	{
		return Found.Num() > 0 ? Found[0] : nullptr;
	}
	for (AVornicTransformNode* Node : Found)
	{
		if (!IsValid(Node))
		{
			continue;
		}
		const FString Digits = Node->GetEntityGuid().Guid.ToString(EGuidFormats::Digits).ToLower();
		if (Digits.StartsWith(Prefix))
		{
			return Node;
		}
	}
	return nullptr;
}

AVornicController* UVornicLuaTest::LocalController() const
{
	const AVornicEventManager* Events = EventManager.Get();
	UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	return World ? Cast<AVornicController>(World->GetFirstPlayerController()) : nullptr;
}

FString UVornicLuaTest::Trace(const FString& Line)
{
	if (VornicCollab::IsTracing())
	{
		VornicCollab::Trace(Line);
	}
	return FString();
}

FString UVornicLuaTest::Key(const FString& KeyName, bool bDown)
{
	const FKey Pressed(*KeyName);
	if (KeyName.IsEmpty() || !Pressed.IsValid())
	{
		return FString::Printf(TEXT("!no key named %s"), *KeyName);
	}
	AVornicController* Controller = LocalController();
	if (!Controller)
	{
		return TEXT("!no local player");
	}
	FInputKeyParams Params(Pressed, bDown ? FVector(1.0, 0.0, 0.0) : FVector::ZeroVector, 1.0f / 60.0f, 0);
	Params.Event = bDown ? IE_Pressed : IE_Released;
	Controller->InputKey(Params);
	return FString();
}

FString UVornicLuaTest::Locate(const FString& Name)
{
	const AVornicTransformNode* Node = FindNode(Name);
	if (!Node)
	{
		return NoNode(Name);
	}
	const FVector At = Node->GetNodeGlobalLocation();
	return FString::Printf(TEXT("%.6f\t%.6f\t%.6f"), At.X, At.Y, At.Z);
}

FString UVornicLuaTest::Grabbable(const FString& Name)
{
	const AVornicTransformNode* Node = FindNode(Name);
	if (!Node)
	{
		return NoNode(Name);
	}
	const UVornicActionComponent* Action = Node->GetInteractionComponent(TriggerChannel::Channel0);
	const bool bGrab = IsValid(Action) && (Action->IsA<UVornicActionGrabComponent>() || Action->IsA<UVornicActionGrabSequenceComponent>());
	return !Node->IsIgnoringGrab() && bGrab ? TEXT("1") : TEXT("0");
}

FString UVornicLuaTest::Facts(const FString& Name, const FString& TexFile)
{
	AVornicTransformNode* Node = FindNode(Name);
	if (!Node)
	{
		return NoNode(Name);
	}
	const int32 Sim = Node->IsNodeSimulatingPhysics() ? 1 : 0;
	const int32 Col = Node->RepProperties.bCollisionEnabled ? 1 : 0;
	int32 Tex = 0;
	const UWorld* World = Node->GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node);
	AVornicMaterial* Material = Object ? Object->GetMaterial() : nullptr;
	if (IsValid(Material) && Material->BasicMaterial && State && State->GetVornicData() && !TexFile.IsEmpty())
	{
		// The package's images lie in the folder named after the package file, beside it.
		const FString Package = GameInstance && GameInstance->RunData.IsValid() ? GameInstance->RunData->Scene : FString();
		FString Path = FPaths::Combine(FPaths::GetPath(Package), FPaths::GetBaseFilename(Package), TexFile);
		FPaths::NormalizeFilename(Path);
		const UTexture* Shown = Material->BasicMaterial->GetTextureOverride(TEXT("DiffuseTexture"));
		const UTexture2D* Image = State->GetVornicData()->GetImage(Path).Texture;
		Tex = Shown && Shown == static_cast<const UTexture*>(Image) ? 1 : 0;
	}
	FString Writer = TEXT("-");
	if (const AVornicVariableWriterNode* WriterNode = Cast<AVornicVariableWriterNode>(Node))
	{
		const FLinearColor Color = WriterNode->GetColor();
		Writer = FString::Printf(TEXT("%.2f,%.2f,%.2f"), Color.R, Color.G, Color.B);
	}
	return FString::Printf(TEXT("sim=%d\tcol=%d\ttex=%d\twrc=%s"), Sim, Col, Tex, *Writer);
}

FString UVornicLuaTest::Reply(const FString& Json)
{
	ReplyText = Json;
	return FString();
}

FString UVornicLuaTest::ChainAfter(double Seconds, const FString& Code)
{
	AVornicEventManager* Events = EventManager.Get();
	UVornicRoomClock* Clock = IsValid(Events) ? Events->RoomClock : nullptr;
	UWorld* World = IsValid(Events) ? Events->GetWorld() : nullptr;
	if (!Clock || !World)
	{
		return TEXT("!no scene loaded");
	}
	if (Clock->Mode == UVornicRoomClock::Follower)
	{
		return TEXT("!only the room host or a solo viewer starts a test chain");
	}
	// The chain's steps run in a lineage of their own, numbered on the host.
	const UVornicRoomClock::FLineageScope Chain(Events, false, true);
	const int32 Number = Clock->Lineage;
	TDelegate<void()> Step = TDelegate<void()>::CreateWeakLambda(this, [this, Code] {
		if (AVornicEventManager* Live = EventManager.Get())
		{
			Live->RunLuaScript(Code);
		}
	});
	FTimerHandle Handle;
	const double Delay = FMath::IsFinite(Seconds) ? FMath::Max(Seconds, 0.01) : 0.01;
	World->GetTimerManager().SetTimer(Handle, UVornicRoomClock::Bind(Events, MoveTemp(Step)), static_cast<float>(FMath::Min(Delay, 1.0e6)), false);
	return FString::FromInt(Number);
}

FString UVornicLuaTest::ClockMode()
{
	const AVornicEventManager* Events = EventManager.Get();
	const UVornicRoomClock* Clock = IsValid(Events) ? Events->RoomClock : nullptr;
	if (!Clock)
	{
		return TEXT("!no scene loaded");
	}
	return Clock->Mode == UVornicRoomClock::Host ? TEXT("host") : Clock->Mode == UVornicRoomClock::Follower ? TEXT("follower") : TEXT("solo");
}
