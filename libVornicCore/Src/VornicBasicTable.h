#pragma once

#include "Vornic3DVertex.h"
#include "VornicArchiveBase.h"
#include "VornicTextureCoordinate.h"

#include <vector>

namespace Vornic
{

// Storage of the numbers of a vertex, normal or texture-coordinate table. The double form owns
// one heap element per entry; the float forms below pack the entries into one float array.
template <typename T>
class CVornicBasicTable
{
public:
	CVornicBasicTable() = default;
	CVornicBasicTable(const CVornicBasicTable&) = delete;
	CVornicBasicTable& operator=(const CVornicBasicTable&) = delete;
	virtual ~CVornicBasicTable() { Clear(false); }

	virtual unsigned long Size() const { return static_cast<unsigned long>(m_elements.size()); }
	// Takes the element over; answers the new entry's index.
	virtual unsigned long PushBack(T* element)
	{
		m_elements.push_back(element);
		return static_cast<unsigned long>(m_elements.size() - 1);
	}
	virtual void RemoveLast()
	{
		if (m_elements.empty())
			return;
		delete m_elements.back();
		m_elements.pop_back();
	}
	// The stored element; a default element beyond the end.
	virtual T* At(unsigned long index) const
	{
		if (index >= m_elements.size())
		{
			m_outOfRange = T();
			return &m_outOfRange;
		}
		return m_elements[index];
	}
	virtual void ModifyAt(unsigned long index, T value)
	{
		if (index < Size())
			*At(index) = value;
	}
	// Shrinks, releasing the dropped entries, or grows with default entries.
	virtual void Resize(unsigned long n)
	{
		while (Size() > n)
			RemoveLast();
		while (Size() < n)
			PushBack(new T());
	}
	virtual void Clear(bool release)
	{
		for (T* element : m_elements)
			delete element;
		m_elements.clear();
		if (release)
			m_elements.shrink_to_fit();
	}
	// A uint count, then each entry's doubles.
	virtual bool WriteIntoArchive(CVornicArchiveBase* archive)
	{
		const unsigned long n = Size();
		if (!archive->WriteInt(static_cast<unsigned int>(n)))
			return false;
		for (unsigned long i = 0; i < n; ++i)
			if (!At(i)->WriteIntoArchive(archive))
				return false;
		return true;
	}
	// Appends the stored entries.
	virtual bool ReadFromArchive(CVornicArchiveBase* archive)
	{
		unsigned int n = 0;
		if (!archive->ReadInt(&n))
			return false;
		for (unsigned int i = 0; i < n; ++i)
		{
			T* element = new T();
			if (!element->ReadFromArchive(archive))
			{
				delete element;
				return false;
			}
			PushBack(element);
		}
		return true;
	}

protected:
	std::vector<T*> m_elements;
	mutable T m_outOfRange;
};

class CVornicBasicVerticesTable : public CVornicBasicTable<CVornic3DVertex>
{
public:
	static CVornicBasicVerticesTable* Create();
	virtual CVornicBasicVerticesTable* CreateCopy() const;
	// Float storage of an entity, or null for double storage.
	virtual bool IsFloat() const { return false; }
};

class CVornicBasicFloatVerticesTable : public CVornicBasicVerticesTable
{
public:
	static CVornicBasicFloatVerticesTable* Create();
	~CVornicBasicFloatVerticesTable() override;

	unsigned long Size() const override;
	unsigned long PushBack(CVornic3DVertex* element) override;
	void RemoveLast() override;
	// Valid until the next At on this table.
	CVornic3DVertex* At(unsigned long index) const override;
	void ModifyAt(unsigned long index, CVornic3DVertex value) override;
	void Resize(unsigned long n) override;
	void Clear(bool release) override;
	CVornicBasicVerticesTable* CreateCopy() const override;
	bool IsFloat() const override { return true; }

	// The packed records, three floats each.
	const std::vector<float>& Packed() const { return m_packed; }
	void Reserve(unsigned long n) { m_packed.reserve(3 * static_cast<size_t>(n)); }
	// Appends n records (zero) and answers their 3 * n floats, for the caller to fill.
	float* GrowPacked(unsigned long n)
	{
		const size_t at = m_packed.size();
		m_packed.resize(at + 3 * static_cast<size_t>(n));
		return m_packed.data() + at;
	}

private:
	std::vector<float> m_packed;
	mutable CVornic3DVertex m_value;
};

class CVornicBasicTextureCoordinatesTable : public CVornicBasicTable<CVornicTextureCoordinate>
{
public:
	static CVornicBasicTextureCoordinatesTable* Create();
	virtual CVornicBasicTextureCoordinatesTable* CreateCopy() const;
	virtual bool IsFloat() const { return false; }
};

class CVornicBasicFloatTextureCoordinatesTable : public CVornicBasicTextureCoordinatesTable
{
public:
	static CVornicBasicFloatTextureCoordinatesTable* Create();
	~CVornicBasicFloatTextureCoordinatesTable() override;

	unsigned long Size() const override;
	unsigned long PushBack(CVornicTextureCoordinate* element) override;
	void RemoveLast() override;
	CVornicTextureCoordinate* At(unsigned long index) const override;
	void ModifyAt(unsigned long index, CVornicTextureCoordinate value) override;
	void Resize(unsigned long n) override;
	void Clear(bool release) override;
	CVornicBasicTextureCoordinatesTable* CreateCopy() const override;
	bool IsFloat() const override { return true; }

private:
	std::vector<float> m_packed;
	mutable CVornicTextureCoordinate m_value;
};

} // namespace Vornic
