// One note of the scene: its text and where it was made; notes come from the scene document or are
// made during the run.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicNote.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNote : public UObject
{
	GENERATED_BODY()

public:
	FVornicGUID NoteGUID;
	FString Text;
	FString Author;
	FVector Location = FVector::ZeroVector;
};
