// ULocalPlayer: a player on this machine, with a viewport, a controller id and the local player
// subsystems (created when the player is added to the game instance, removed in reverse order).
#pragma once

#include "CoreMinimal.h"
#include "Engine/GameViewportClient.h"
#include "Engine/Player.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "LocalPlayer.generated.h"

class UGameInstance;

UCLASS(Transient, Config = Engine)
class ENGINE_API ULocalPlayer : public UPlayer
{
	GENERATED_BODY()
public:
	ULocalPlayer();
	~ULocalPlayer() override;

	UPROPERTY(Transient)
	TObjectPtr<UGameViewportClient> ViewportClient;

	// The player's part of the viewport (0..1 of each side).
	FVector2D Origin = FVector2D(0.0, 0.0);
	FVector2D Size = FVector2D(1.0, 1.0);
	FVector LastViewLocation = FVector::ZeroVector;

	// Called by the game instance when the player joins: creates the subsystems.
	virtual void PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId);
	// Called when the player leaves: deinitialises the subsystems (reverse order).
	virtual void PlayerRemoved();
	// Spawns this player's controller in a world through the game mode's login; false with an error.
	virtual bool SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld);

	int32 GetControllerId() const { return ControllerId; }
	void SetControllerId(int32 NewControllerId) { ControllerId = NewControllerId; }
	// The player's name (the "Name=" login option); empty by default.
	virtual FString GetNickname() const { return Nickname; }
	void SetNickname(const FString& InNickname) { Nickname = InNickname; }

	UGameInstance* GetGameInstance() const;
	UWorld* GetWorld() const override;

	template <typename TSubsystemClass>
	TSubsystemClass* GetSubsystem() const
	{
		return SubsystemCollection.GetSubsystem<TSubsystemClass>(TSubsystemClass::StaticClass());
	}
	template <typename TSubsystemClass>
	static TSubsystemClass* GetSubsystem(const ULocalPlayer* LocalPlayer)
	{
		return LocalPlayer ? LocalPlayer->GetSubsystem<TSubsystemClass>() : nullptr;
	}
	ULocalPlayerSubsystem* GetSubsystemBase(TSubclassOf<ULocalPlayerSubsystem> SubsystemClass) const
	{
		return SubsystemCollection.GetSubsystem<ULocalPlayerSubsystem>(SubsystemClass);
	}
	template <typename TSubsystemClass>
	const TArray<TSubsystemClass*>& GetSubsystemArray() const
	{
		return SubsystemCollection.GetSubsystemArray<TSubsystemClass>(TSubsystemClass::StaticClass());
	}

	void BeginDestroy() override;

private:
	FObjectSubsystemCollection<ULocalPlayerSubsystem> SubsystemCollection;
	int32 ControllerId = 0;
	FString Nickname;
};
