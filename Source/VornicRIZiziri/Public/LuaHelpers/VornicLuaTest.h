// The scripted test driver: a script object that acts as a user. The viewer keeps a place for it
// on the script utility object but never creates one or hands one to scripts.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicLuaTest.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaTest : public UObject
{
	GENERATED_BODY()
};
