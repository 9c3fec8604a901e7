// TScriptInterface<I>: an object together with its I-interface pointer.
#pragma once

#include "UObject/Object.h"

template <typename InterfaceType>
class TScriptInterface
{
public:
	TScriptInterface() = default;
	TScriptInterface(std::nullptr_t) {}
	template <typename U>
	TScriptInterface(U* Source) : ObjectPointer(Source), InterfacePointer(dynamic_cast<InterfaceType*>(Source))
	{
		if (InterfacePointer == nullptr)
		{
			ObjectPointer = nullptr;
		}
	}

	UObject* GetObject() const { return ObjectPointer; }
	InterfaceType* GetInterface() const { return IsValid(ObjectPointer) ? InterfacePointer : nullptr; }
	void SetObject(UObject* InObject) { ObjectPointer = InObject; }
	void SetInterface(InterfaceType* InInterface) { InterfacePointer = InInterface; }
	InterfaceType* operator->() const { return GetInterface(); }
	InterfaceType& operator*() const { return *GetInterface(); }
	explicit operator bool() const { return GetInterface() != nullptr; }
	bool operator==(const TScriptInterface& Other) const { return ObjectPointer == Other.ObjectPointer; }

private:
	UObject* ObjectPointer = nullptr;
	InterfaceType* InterfacePointer = nullptr;
};
