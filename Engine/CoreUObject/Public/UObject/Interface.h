// UInterface: the class object side of a reflected interface; the native side is an I-class.
#pragma once

#include "UObject/Class.h"
#include "UObject/Object.h"

class COREUOBJECT_API UInterface : public UObject
{
public:
	using Super = UObject;
	using ThisClass = UInterface;
	static UClass* StaticClass();
	using UObject::UObject;
};

class IInterface
{
public:
	using UClassType = UInterface;
	virtual ~IInterface() = default;
};
