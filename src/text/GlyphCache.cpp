/*
 * Keeps rendered glyphs in 256 bucket slots plus heap-allocated chain entries, all on one recency
 * list whose head is the entry most recently found or inserted. Find and Insert move their entry
 * to the head. Insert then calls EvictToLimits, which drops entries from the tail until both the
 * glyph count and the summed map bytes fit. Evicted glyphs go through ReleaseGlyph.
 */
#include "text/GlyphCache.h"

namespace orrivel {

namespace {

// The map's size is pitch times height. A missing map or a non-positive dimension counts as 0, so
// such a glyph never weighs on the byte budget.
uint64_t MapBytes(const Glyph* glyph) {
  if (!glyph || !glyph->map || glyph->pitch <= 0 || glyph->height <= 0) return 0;
  return uint64_t(glyph->pitch) * uint64_t(glyph->height);
}

}  // namespace

void ReleaseGlyph(Glyph* glyph) {
  if (!glyph) return;
  // A positive share count only drops by one; the glyph is deleted only when the count is already
  // 0.
  if (glyph->shareCount > 0) {
    --glyph->shareCount;
  } else {
    delete glyph;
  }
}

GlyphCache::GlyphCache(uint32_t capacity) : capacity_(capacity) {
  for (int i = 0; i < kBuckets; ++i) buckets_[i].bucket = uint32_t(i);
}

GlyphCache::~GlyphCache() { Clear(); }

void GlyphCache::Fill(Entry* entry, uint32_t key, Glyph* glyph) {
  entry->key = key;
  entry->glyph = glyph;
  entry->flags |= kInUse;
}

void GlyphCache::Release(Entry* entry) {
  ReleaseGlyph(entry->glyph);
  entry->glyph = nullptr;
  entry->flags &= ~kInUse;
}

GlyphCache::Entry* GlyphCache::Lookup(uint32_t key, uint8_t bucket) {
  // A bucket's own slot may be free while chain entries behind it are still in use, so every entry
  // is checked for kInUse and the walk does not stop at a free slot.
  for (Entry* e = &buckets_[bucket]; e; e = e->chainNext) {
    if ((e->flags & kInUse) && e->bucket == bucket && e->key == key) return e;
  }
  return nullptr;
}

void GlyphCache::LinkHead(Entry* entry) {
  entry->lruPrev = nullptr;
  entry->lruNext = lruHead_;
  if (lruHead_) lruHead_->lruPrev = entry;
  lruHead_ = entry;
  if (!lruTail_) lruTail_ = entry;
}

void GlyphCache::Unlink(Entry* entry) {
  if (entry->lruPrev) entry->lruPrev->lruNext = entry->lruNext;
  else lruHead_ = entry->lruNext;
  if (entry->lruNext) entry->lruNext->lruPrev = entry->lruPrev;
  else lruTail_ = entry->lruPrev;
  entry->lruPrev = entry->lruNext = nullptr;
}

Glyph* GlyphCache::Find(uint32_t key, uint8_t bucket) {
  Entry* e = Lookup(key, bucket);
  if (!e) return nullptr;
  if (e != lruHead_) {
    Unlink(e);
    LinkHead(e);
  }
  return e->glyph;
}

Glyph* GlyphCache::Insert(uint32_t key, uint8_t bucket, Glyph* glyph) {
  if (capacity_ == 0) return nullptr;
  if (Entry* held = Lookup(key, bucket)) {
    // The key is already held: keep that glyph and let go of the new one,
    // which no one else owns.
    if (held->glyph != glyph) ReleaseGlyph(glyph);
    Unlink(held);
    LinkHead(held);
    return held->glyph;
  }
  Entry* own = &buckets_[bucket];
  Entry* entry = own;
  // When the slot is taken, a new chain entry goes right after it. Its flags start at 0, which
  // clears kInline, so EvictTail will unlink and delete it.
  if (own->flags & kInUse) {
    entry = new Entry;
    entry->flags = 0;
    entry->bucket = bucket;
    entry->chainPrev = own;
    entry->chainNext = own->chainNext;
    if (own->chainNext) own->chainNext->chainPrev = entry;
    own->chainNext = entry;
  }
  Fill(entry, key, glyph);
  LinkHead(entry);
  ++count_;
  bytes_ += MapBytes(glyph);
  EvictToLimits();
  return glyph;
}

void GlyphCache::EvictToLimits() {
  while (lruTail_ && lruTail_ != lruHead_ && (count_ > capacity_ || bytes_ > kByteBudget)) EvictTail();
  // The loop never evicts the head. This step removes it too when the count is still above the
  // capacity, so SetCapacity(0) empties the cache.
  if (count_ > capacity_ && lruTail_) EvictTail();
}

void GlyphCache::EvictTail() {
  Entry* tail = lruTail_;
  Unlink(tail);
  bytes_ -= MapBytes(tail->glyph);
  Release(tail);
  --count_;
  // A bucket's own slot stays in place to be reused; only chain entries are taken out of their
  // chain and deleted.
  if (tail->flags & kInline) return;
  if (tail->chainPrev) tail->chainPrev->chainNext = tail->chainNext;
  if (tail->chainNext) tail->chainNext->chainPrev = tail->chainPrev;
  delete tail;
}

void GlyphCache::Trim(uint32_t n) {
  while (n-- > 0 && lruTail_) EvictTail();
}

void GlyphCache::SetCapacity(uint32_t capacity) {
  capacity_ = capacity;
  EvictToLimits();
}

void GlyphCache::Clear() {
  for (Entry& own : buckets_) {
    Entry* e = own.chainNext;
    while (e) {
      Entry* next = e->chainNext;
      if (e->flags & kInUse) Release(e);
      delete e;
      e = next;
    }
    if (own.flags & kInUse) Release(&own);
    own.flags = kInline;
    own.chainNext = own.chainPrev = nullptr;
    own.lruNext = own.lruPrev = nullptr;
  }
  lruHead_ = lruTail_ = nullptr;
  count_ = 0;
  bytes_ = 0;
}

}  // namespace orrivel
