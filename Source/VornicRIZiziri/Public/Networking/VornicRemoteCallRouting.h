// Remote calls of objects that are not actors (interaction modes, note strokes) travel through an
// actor that owns them: its connection decides where the call runs and carries it.
#pragma once

#include "CoreMinimal.h"

class AActor;
class UFunction;
class UObject;
struct FFrame;

namespace VornicRemoteCallRouting
{
	// Where a call of Function runs when it goes through Actor; here when there is no actor.
	VORNICRIZIZIRI_API int32 GetCallspaceThrough(AActor* Actor, UFunction* Function, FFrame* Stack);
	// Sends the call of Function on SubObject through Actor's net driver; false without one.
	VORNICRIZIZIRI_API bool CallRemoteThrough(AActor* Actor, UFunction* Function, void* Parms, UObject* SubObject);
}
