// Reflected types used by the object-system tests.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectHold.h"
#include "UObject/Interface.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/WeakObjectPtr.h"
#include "ReflectionTestTypes.generated.h"

UENUM(BlueprintType)
enum class ETestColor : uint8
{
	Red,
	Green UMETA(DisplayName = "Verdant"),
	Blue = 7,
};

USTRUCT(BlueprintType)
struct FTestInner
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	int32 Count = 0;

	UPROPERTY(EditAnywhere)
	FString Label;

	bool operator==(const FTestInner& Other) const { return Count == Other.Count && Label.Equals(Other.Label, ESearchCase::CaseSensitive); }
};

USTRUCT(BlueprintType)
struct FTestRecord
{
	GENERATED_BODY()

	UPROPERTY()
	FString Name;

	UPROPERTY()
	TArray<FTestInner> Items;

	UPROPERTY()
	TMap<FString, int32> Scores;

	UPROPERTY()
	TSet<FName> Tags;

	UPROPERTY()
	ETestColor Color = ETestColor::Red;

	UPROPERTY()
	FVector Where = FVector::ZeroVector;

	UPROPERTY()
	FGuid Id;

	UPROPERTY()
	bool bEnabled = false;

	UPROPERTY()
	double Ratio = 0.0;
};

class UTestLater;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnTestHealthChanged, int32, NewHealth, const FString&, Reason);
DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(int32, FTestDoubler, int32, Value);

UINTERFACE(MinimalAPI)
class UTestGreeter : public UInterface
{
	GENERATED_BODY()
};

class ITestGreeter
{
	GENERATED_BODY()
public:
	UFUNCTION(BlueprintNativeEvent)
	FString Greet(const FString& Who) const;

	virtual int32 GreetCount() const { return 0; }
};

UCLASS()
class UTestBase : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere, Replicated)
	int32 Health = 100;

	UPROPERTY(Transient)
	TObjectPtr<UTestBase> Partner;

	UPROPERTY(BlueprintAssignable)
	FOnTestHealthChanged OnHealthChanged;

	// References to a class this header only forward-declares.
	UPROPERTY()
	UTestLater* Later = nullptr;

	UPROPERTY()
	TWeakObjectPtr<UTestLater> WeakLater;

	// A hold on another object, given back when this one is destroyed.
	FObjectHold Kept;

	UFUNCTION()
	void SetLater(UTestLater* NewLater);

	UFUNCTION(Exec)
	void SetHealth(int32 NewHealth, const FString& Reason = TEXT("unknown"));

	UFUNCTION(Server, Reliable, WithValidation)
	void Server_Heal(int32 Amount);

	UFUNCTION()
	void RecordChange(int32 NewHealth, const FString& Reason);

	UFUNCTION()
	int32 Double(int32 Value) const { return Value * 2; }

	void BeginDestroy() override;

	FString LastReason;
	int32 Changes = 0;
	static int32 DestroyedCount;
};

UCLASS(Config = Game)
class UTestDerived : public UTestBase, public ITestGreeter
{
	GENERATED_BODY()
public:
	UPROPERTY(Config)
	FString Motto = TEXT("none");

	UPROPERTY(Config)
	TArray<int32> Lucky;

	UPROPERTY()
	uint8 bFlag : 1;

	virtual FString Greet_Implementation(const FString& Who) const override { return TEXT("Hello ") + Who; }
	virtual int32 GreetCount() const override { return 1; }
};

// Reflected references of each kind, for the collection's clearing of references to what it destroys.
USTRUCT()
struct FTestHolding
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UObject> Held;
};

UCLASS()
class UTestHolder : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY()
	TObjectPtr<UObject> One;

	UPROPERTY()
	TArray<TObjectPtr<UObject>> Many;

	UPROPERTY()
	TMap<TObjectPtr<UObject>, int32> ByObject;

	UPROPERTY()
	TMap<FString, TObjectPtr<UObject>> ByName;

	UPROPERTY()
	FTestHolding Inside;

	UPROPERTY()
	TArray<FTestHolding> Insides;

	// Not reflected: the collection cannot see it.
	UObject* Unlisted = nullptr;
};
