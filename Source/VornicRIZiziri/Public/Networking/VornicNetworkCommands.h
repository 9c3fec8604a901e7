// The commands a controlling program sends over the remote-control channel, each with the factory
// that decodes its frame on the network thread: move and turn the pawn (1, 2), place shared
// transforms (101), hide or show a node (102) and remove key bindings (103).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "InputCoreTypes.h"
#include "Networking/VornicNetwork.h"

// The 36 characters of a key text, lower-cased.
VORNICRIZIZIRI_API FString FromVornicGuid(const char* Text);

class VORNICRIZIZIRI_API FVornicMoveCharacterNetworkCommand : public IVornicNetworkCommand
{
public:
	explicit FVornicMoveCharacterNetworkCommand(const FVector& InOffset) : Offset(InOffset) {}
	void Execute(AVornicNetworkActor* Actor) override;
	int32 CommandID() const override { return 1; }
	FVector Offset;
};

class VORNICRIZIZIRI_API FVornicRotateCharacterNetworkCommand : public IVornicNetworkCommand
{
public:
	explicit FVornicRotateCharacterNetworkCommand(const FVector& InInput) : Input(InInput) {}
	void Execute(AVornicNetworkActor* Actor) override;
	int32 CommandID() const override { return 2; }
	// Pitch input in X, yaw input in Y.
	FVector Input;
};

class VORNICRIZIZIRI_API FVornicTransformNetworkCommand : public IVornicNetworkCommand
{
public:
	void Execute(AVornicNetworkActor* Actor) override;
	int32 CommandID() const override { return 101; }
	TArray<TPair<FVornicGUID, FMatrix>> Transforms;
};

class VORNICRIZIZIRI_API FVornicHideShowNetworkCommand : public IVornicNetworkCommand
{
public:
	FVornicHideShowNetworkCommand(const FVornicGUID& InKey, bool bInHide) : Key(InKey), bHide(bInHide) {}
	void Execute(AVornicNetworkActor* Actor) override;
	int32 CommandID() const override { return 102; }
	FVornicGUID Key;
	bool bHide = false;
};

class VORNICRIZIZIRI_API FVornicDisableKeyNetworkCommand : public IVornicNetworkCommand
{
public:
	explicit FVornicDisableKeyNetworkCommand(TArray<FKey> InKeys) : Keys(MoveTemp(InKeys)) {}
	void Execute(AVornicNetworkActor* Actor) override;
	int32 CommandID() const override { return 103; }
	TArray<FKey> Keys;
};

class VORNICRIZIZIRI_API FVornicNetCmdMoveCharacterFactory : public IVornicNetCmdFactory
{
public:
	IVornicNetworkCommand* CreateCommand(TArray<uint8>& Frame) override;
};

class VORNICRIZIZIRI_API FVornicNetCmdRotateCharacterFactory : public IVornicNetCmdFactory
{
public:
	IVornicNetworkCommand* CreateCommand(TArray<uint8>& Frame) override;
};

class VORNICRIZIZIRI_API FVornicNetCmdTransformFactory : public IVornicNetCmdFactory
{
public:
	IVornicNetworkCommand* CreateCommand(TArray<uint8>& Frame) override;
};

class VORNICRIZIZIRI_API FVornicNetCmdHideShowFactory : public IVornicNetCmdFactory
{
public:
	IVornicNetworkCommand* CreateCommand(TArray<uint8>& Frame) override;
};

class VORNICRIZIZIRI_API FVornicNetCmdDisableKeyFactory : public IVornicNetCmdFactory
{
public:
	IVornicNetworkCommand* CreateCommand(TArray<uint8>& Frame) override;
	// The gamepad key of a controller key code; the invalid key for codes without one.
	static FKey MapVornicXBoxKeys(int32 Code);
};
