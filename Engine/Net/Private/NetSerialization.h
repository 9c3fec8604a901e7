// Property values on the wire. Object references go through the driver's map of network identities
// so that each side names the same object the same way.
#pragma once

#include "CoreMinimal.h"
#include "NetBuffer.h"

class FProperty;
class UFunction;
class UObject;

namespace UE::Net::Private
{
	class INetObjectMap
	{
	public:
		virtual ~INetObjectMap() = default;
		virtual void WriteObject(FNetWriter& Writer, UObject* Object) = 0;
		// The object named by the reader; null with bUnresolved set when it is not known here yet.
		virtual UObject* ReadObject(FNetReader& Reader, bool& bUnresolved) = 0;
	};

	// One value (ValuePtr points at the value as the property's value operations expect).
	void WriteValue(FNetWriter& Writer, const FProperty* Property, const void* ValuePtr, INetObjectMap& Map, int32 Depth = 0);
	bool ReadValue(FNetReader& Reader, const FProperty* Property, void* ValuePtr, INetObjectMap& Map, bool& bUnresolved, int32 Depth = 0);

	// Every element of a property inside a container (object, struct or parameter block).
	void WriteProperty(FNetWriter& Writer, const FProperty* Property, const void* Container, INetObjectMap& Map);
	bool ReadProperty(FNetReader& Reader, const FProperty* Property, void* Container, INetObjectMap& Map, bool& bUnresolved);
	// The same, but a value that holds memory (strings, lists, maps, sets) takes the place of the old
	// one only once it is read whole: a refused one leaves the old value and gives back what it read.
	bool ReadPropertyWhole(FNetReader& Reader, const FProperty* Property, void* Container, INetObjectMap& Map, bool& bUnresolved);

	// The memory a property's value in Container holds beside its place there (arrays' elements,
	// strings' characters, maps' and sets' entries, nested ones too), as a limit counts it.
	int64 MeasureHeldBytes(const FProperty* Property, const void* Container);

	// The parameters of a remote call (return value and out-only parameters excluded).
	void WriteParameters(FNetWriter& Writer, const UFunction* Function, const void* Parms, INetObjectMap& Map);
	bool ReadParameters(FNetReader& Reader, const UFunction* Function, void* Parms, INetObjectMap& Map);
}
