#include "qTimerQueue.h"

#include <algorithm>

#include "qTimer.h"

namespace qSh {

namespace {

// Takes a timer's link out of its ring; true when only the ring's head is
// left, which is then the link's `prev`.
bool unlink(qTimerLink& link) {
  link.prev->next = link.next;
  link.next->prev = link.prev;
  bool const emptied = link.prev == link.next;
  link.prev = link.next = nullptr;
  return emptied;
}

}  // namespace

qTimerList::~qTimerList() {
  while (popBack()) {
  }
}

void qTimerList::pushBack(qTimer* timer) {
  qTimerLink& link = timer->queueLink_;
  if (!empty() && prev->timer->queuedOrder_ > timer->queuedOrder_) inQueuingOrder_ = false;
  link.prev = prev;
  link.next = this;
  prev->next = &link;
  prev = &link;
}

qTimer* qTimerList::popBack() {
  if (empty()) return nullptr;
  qTimer* timer = prev->timer;
  unlink(timer->queueLink_);
  return timer;
}

void qTimerList::takeAll(qTimerList& other) {
  if (other.empty()) return;
  next = other.next;
  prev = other.prev;
  next->prev = prev->next = this;
  other.next = other.prev = &other;
}

// Due times mostly grow, so the last bucket is the first place to look.
void qTimerQueue::add(qTimer* timer, int64_t dueKey) {
  auto bucket = buckets_.empty() ? buckets_.end() : std::prev(buckets_.end());
  if (bucket == buckets_.end() || bucket->first != dueKey) bucket = buckets_.try_emplace(buckets_.end(), dueKey);
  if (bucket->second.empty()) {
    bucket->second.queue_ = this;
    bucket->second.dueKey_ = dueKey;
  }
  timer->dueKey_ = dueKey;
  bucket->second.pushBack(timer);
}

void qTimerQueue::remove(qTimer* timer) {
  qTimerLink& link = timer->queueLink_;
  if (!link.next) return;
  qTimerLink* neighbour = link.prev;
  if (!unlink(link)) return;
  auto* list = static_cast<qTimerList*>(neighbour);
  if (list->queue_) list->queue_->buckets_.erase(list->dueKey_);
}

std::optional<int64_t> qTimerQueue::firstDueKey() const {
  for (qTimerLink const* link = due_.next; link != &due_; link = link->next)
    if (!link->timer->firing_) return link->timer->dueKey_;
  for (auto const& [dueKey, bucket] : buckets_)
    for (qTimerLink const* link = bucket.next; link != &bucket; link = link->next)
      if (!link->timer->firing_) return dueKey;
  return std::nullopt;
}

// One due bucket in queuing order, with nothing else waiting to pop (the
// usual case), moves whole. Otherwise the timers are sorted by their
// queuing, across their due times.
void qTimerQueue::takeDue(int64_t now) {
  auto const firstLater = buckets_.upper_bound(now);
  if (firstLater == buckets_.begin()) return;
  if (due_.empty() && std::next(buckets_.begin()) == firstLater && buckets_.begin()->second.inQueuingOrder_) {
    due_.takeAll(buckets_.begin()->second);
    buckets_.erase(buckets_.begin());
    return;
  }
  taken_.clear();
  while (qTimer* timer = due_.popBack()) taken_.push_back(timer);
  for (auto bucket = buckets_.begin(); bucket != firstLater; ++bucket)
    while (qTimer* timer = bucket->second.popBack()) taken_.push_back(timer);
  buckets_.erase(buckets_.begin(), firstLater);
  std::sort(taken_.begin(), taken_.end(),
            [](qTimer const* a, qTimer const* b) { return a->queuedOrder_ < b->queuedOrder_; });
  for (qTimer* timer : taken_) due_.pushBack(timer);
}

qTimer* qTimerQueue::popDue() {
  while (qTimer* timer = due_.popBack()) {
    if (!timer->firing_) return timer;
    add(timer, timer->dueKey_);
  }
  return nullptr;
}

}  // namespace qSh
