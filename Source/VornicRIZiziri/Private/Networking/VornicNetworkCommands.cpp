#include "Networking/VornicNetworkCommands.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicEntity.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Managers/VornicNetworkActor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
	// Little-endian reads inside a frame whose size the caller checked.
	int32 ReadInt32(const TArray<uint8>& Frame, int32 Offset)
	{
		uint32 Value = 0;
		for (int32 I = 3; I >= 0; --I)
		{
			Value = (Value << 8) | Frame[Offset + I];
		}
		return int32(Value);
	}

	float ReadFloat(const TArray<uint8>& Frame, int32 Offset)
	{
		const uint32 Bits = uint32(ReadInt32(Frame, Offset));
		float Value = 0.0f;
		std::memcpy(&Value, &Bits, sizeof(Value));
		return Value;
	}

	double ReadDouble(const TArray<uint8>& Frame, int32 Offset)
	{
		const uint64 Bits = uint64(uint32(ReadInt32(Frame, Offset))) | (uint64(uint32(ReadInt32(Frame, Offset + 4))) << 32);
		double Value = 0.0;
		std::memcpy(&Value, &Bits, sizeof(Value));
		return Value;
	}

	// The frame's length field, when the buffer holds the whole frame; -1 otherwise.
	int32 WholeLength(const TArray<uint8>& Frame)
	{
		if (Frame.Num() < 4)
		{
			return -1;
		}
		const int32 Length = ReadInt32(Frame, 0);
		return Length >= 0 && int64(Frame.Num()) >= int64(Length) + 4 ? Length : -1;
	}

	// A coordinate a controller may send: a finite number in single-precision range. A NaN or an
	// infinity would spread through the pawn's or node's transform and the frames after it.
	bool IsSaneNumber(double Value)
	{
		return std::isfinite(Value) && std::fabs(Value) <= double(std::numeric_limits<float>::max());
	}

	// A turn a controller may send (degrees before the controller's input scale): far beyond any
	// real one (a full turn is 360), and small enough that a tick's turns added up and scaled stay
	// finite floats; a turn near the float range would make the view rotation infinite, then NaN.
	constexpr double MaxTurnInput = 1.0e6;

	bool IsSaneTurn(double Value)
	{
		return std::isfinite(Value) && std::fabs(Value) <= MaxTurnInput;
	}

	FVornicGUID KeyAt(const TArray<uint8>& Frame, int32 Offset)
	{
		return FVornicGUID(0, FromVornicGuid(reinterpret_cast<const char*>(Frame.GetData() + Offset)));
	}

	APawn* LocalPawn(AVornicNetworkActor* Actor)
	{
		UWorld* World = Actor ? Actor->GetWorld() : nullptr;
		APlayerController* Controller = VornicLocalPlayer::GetController(World);
		return Controller ? Controller->GetPawn() : nullptr;
	}

	UVornicData* SceneData(AVornicNetworkActor* Actor)
	{
		UWorld* World = Actor ? Actor->GetWorld() : nullptr;
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return GameState ? GameState->GetVornicData() : nullptr;
	}
}

FString FromVornicGuid(const char* Text)
{
	FString Out;
	for (int32 I = 0; I < 36; ++I)
	{
		Out.AppendChar(TCHAR(uint8(Text[I])));
	}
	return Out.ToLower();
}

IVornicNetworkCommand* FVornicNetCmdMoveCharacterFactory::CreateCommand(TArray<uint8>& Frame)
{
	const int32 Length = WholeLength(Frame);
	if (Length < 16)
	{
		return nullptr;
	}
	const FVector Move(ReadFloat(Frame, 8), ReadFloat(Frame, 12), ReadFloat(Frame, 16));
	if (!IsSaneNumber(Move.X) || !IsSaneNumber(Move.Y) || !IsSaneNumber(Move.Z))
	{
		return nullptr;
	}
	return new FVornicMoveCharacterNetworkCommand(Move);
}

IVornicNetworkCommand* FVornicNetCmdRotateCharacterFactory::CreateCommand(TArray<uint8>& Frame)
{
	const int32 Length = WholeLength(Frame);
	if (Length < 12)
	{
		return nullptr;
	}
	const FVector Turn(ReadFloat(Frame, 8), ReadFloat(Frame, 12), 0.0);
	if (!IsSaneTurn(Turn.X) || !IsSaneTurn(Turn.Y))
	{
		return nullptr;
	}
	return new FVornicRotateCharacterNetworkCommand(Turn);
}

IVornicNetworkCommand* FVornicNetCmdTransformFactory::CreateCommand(TArray<uint8>& Frame)
{
	const int32 Length = WholeLength(Frame);
	if (Length < 0)
	{
		return nullptr;
	}
	TUniquePtr<FVornicTransformNetworkCommand> Command = MakeUnique<FVornicTransformNetworkCommand>();
	constexpr int32 RecordBytes = 36 + 16 * 8;
	for (int32 Offset = 8; Offset + RecordBytes <= Length + 4; Offset += RecordBytes)
	{
		double D[16];
		for (int32 I = 0; I < 16; ++I)
		{
			const double Value = ReadDouble(Frame, Offset + 36 + 8 * I);
			if (!IsSaneNumber(Value))
			{
				// The whole frame is refused.
				return nullptr;
			}
			D[I] = double(float(Value));
		}
		// The incoming values read row by row, transposed, the first axis mirrored (as documents).
		FMatrix M;
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Column = 0; Column < 4; ++Column)
			{
				const double Sign = (Row == 0) != (Column == 0) && !(Row == 0 && Column == 3) ? -1.0 : 1.0;
				M.M[Row][Column] = Sign * D[Column * 4 + Row];
			}
		}
		Command->Transforms.Emplace(KeyAt(Frame, Offset), M);
	}
	return Command.Release();
}

IVornicNetworkCommand* FVornicNetCmdHideShowFactory::CreateCommand(TArray<uint8>& Frame)
{
	const int32 Length = WholeLength(Frame);
	if (Length < 44)
	{
		return nullptr;
	}
	return new FVornicHideShowNetworkCommand(KeyAt(Frame, 8), ReadInt32(Frame, 44) == 0);
}

IVornicNetworkCommand* FVornicNetCmdDisableKeyFactory::CreateCommand(TArray<uint8>& Frame)
{
	const int32 Length = WholeLength(Frame);
	if (Length < 0)
	{
		return nullptr;
	}
	TArray<FKey> Keys;
	for (int32 Offset = 8; Offset + 4 <= Length + 4; Offset += 4)
	{
		const FKey Key = MapVornicXBoxKeys(ReadInt32(Frame, Offset));
		if (Key != EKeys::Invalid)
		{
			Keys.Add(Key);
		}
	}
	return new FVornicDisableKeyNetworkCommand(MoveTemp(Keys));
}

FKey FVornicNetCmdDisableKeyFactory::MapVornicXBoxKeys(int32 Code)
{
	switch (Code)
	{
	case 32: return EKeys::Gamepad_LeftTrigger;
	case 50: return EKeys::Gamepad_RightY;
	case 52: return EKeys::Gamepad_RightX;
	case 54: return EKeys::Gamepad_RightX;
	case 55: return EKeys::Gamepad_LeftThumbstick;
	case 56: return EKeys::Gamepad_RightY;
	case 57: return EKeys::Gamepad_RightThumbstick;
	case 65: return EKeys::Gamepad_FaceButton_Bottom;
	case 66: return EKeys::Gamepad_FaceButton_Right;
	case 70: return EKeys::Gamepad_DPad_Left;
	case 71: return EKeys::Gamepad_DPad_Down;
	case 72: return EKeys::Gamepad_DPad_Right;
	case 84: return EKeys::Gamepad_DPad_Up;
	case 88: return EKeys::Gamepad_FaceButton_Left;
	case 90: return EKeys::Gamepad_FaceButton_Top;
	case 0x01000012: return EKeys::Gamepad_LeftX;
	case 0x01000013: return EKeys::Gamepad_LeftY;
	case 0x01000014: return EKeys::Gamepad_LeftX;
	case 0x01000015: return EKeys::Gamepad_LeftY;
	case 0x01000020: return EKeys::Gamepad_LeftShoulder;
	case 0x01000021: return EKeys::Gamepad_RightTrigger;
	case 0x01000023: return EKeys::Gamepad_RightShoulder;
	default: return EKeys::Invalid;
	}
}

void FVornicMoveCharacterNetworkCommand::Execute(AVornicNetworkActor* Actor)
{
	if (APawn* Pawn = LocalPawn(Actor))
	{
		const USceneComponent* Root = Pawn->GetRootComponent();
		const FVector Current = Root ? Root->GetRelativeLocation() : FVector::ZeroVector;
		Pawn->SetActorRelativeLocation(Current + Offset);
	}
}

void FVornicRotateCharacterNetworkCommand::Execute(AVornicNetworkActor* Actor)
{
	if (APawn* Pawn = LocalPawn(Actor))
	{
		Pawn->AddControllerPitchInput(float(Input.X));
		Pawn->AddControllerYawInput(float(Input.Y));
	}
}

void FVornicTransformNetworkCommand::Execute(AVornicNetworkActor* Actor)
{
	UVornicData* Data = SceneData(Actor);
	if (!Data)
	{
		return;
	}
	for (const TPair<FVornicGUID, FMatrix>& Entry : Transforms)
	{
		// Only shared transform records are placed.
		if (const TSharedPtr<FVornicTransform> Record = Data->GetVornicObjectEntity<FVornicTransform>(Entry.Key))
		{
			Record->SetTransform(Entry.Value, true, false, true);
		}
	}
}

void FVornicHideShowNetworkCommand::Execute(AVornicNetworkActor* Actor)
{
	UVornicData* Data = SceneData(Actor);
	FVornicEntityRef* Ref = Data ? Data->GetEntityRef(Key) : nullptr;
	AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
	if (IsValid(Node) && Node->GetBaseComponent())
	{
		Node->GetBaseComponent()->SetVisibility(!bHide, true);
	}
}

void FVornicDisableKeyNetworkCommand::Execute(AVornicNetworkActor* Actor)
{
	UWorld* World = Actor ? Actor->GetWorld() : nullptr;
	if (AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World)))
	{
		for (const FKey& Key : Keys)
		{
			Controller->RemoveKeyMapping(Key);
		}
	}
}
