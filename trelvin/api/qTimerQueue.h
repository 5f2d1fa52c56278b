#pragma once
// The system interface's timer queues. Timers due at the same millisecond
// share a bucket, a ring threaded through the timers themselves, and only
// the buckets are ordered by due time. Timers started together fall due
// together (a server's per-connection timers, a burst of deliveries), so a
// queue holds few distinct due times however many timers it holds: adding
// or removing a timer, finding the next due one and taking a whole due
// bucket cost about the same with ten timers as with a hundred thousand,
// and no timer costs an allocation.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qSh {

class qTimer;
class qTimerQueue;

// A place in a timer list: a timer's own (linked only while it is in a
// list), or a list's head, which closes the ring and has no timer.
struct qTimerLink {
  qTimerLink* prev = nullptr;
  qTimerLink* next = nullptr;
  qTimer* timer = nullptr;
};

// Timers in the order they were put in; a timer is in at most one list.
class qTimerList : qTimerLink {
 public:
  qTimerList() { prev = next = this; }
  qTimerList(qTimerList const&) = delete;
  qTimerList& operator=(qTimerList const&) = delete;
  // The timers still in it leave it.
  ~qTimerList();

  bool empty() const { return next == this; }
  void pushBack(qTimer* timer);
  // Takes the last timer out; null when the list is empty.
  qTimer* popBack();

 private:
  friend class qTimerQueue;
  // Takes every timer of the other list, which must be empty itself.
  void takeAll(qTimerList& other);

  // Set for a bucket of a queue: the queue and the due time it holds.
  qTimerQueue* queue_ = nullptr;
  int64_t dueKey_ = 0;
  // Whether its timers stand in their queuing order, oldest first (what a
  // bucket is asked when it falls due).
  bool inQueuingOrder_ = true;
};

class qTimerQueue {
 public:
  qTimerQueue() = default;
  qTimerQueue(qTimerQueue const&) = delete;
  qTimerQueue& operator=(qTimerQueue const&) = delete;

  bool empty() const { return buckets_.empty() && due_.empty(); }
  // Queues the timer under the due time, on the 64-bit extension of the clock.
  void add(qTimer* timer, int64_t dueKey);
  // Takes the timer out of whatever list holds it; nothing when none does.
  static void remove(qTimer* timer);
  // The earliest due time among the timers that are not popping now.
  std::optional<int64_t> firstDueKey() const;
  // Moves the timers due by `now` among those a service is popping, all in
  // their queuing order.
  void takeDue(int64_t now);
  // The newest timer a service is to pop, taken out; null when none is left.
  // A cyclic timer popping now (a callback that runs the loop services the
  // queue again) goes back to its next due time instead.
  qTimer* popDue();

 private:
  std::map<int64_t, qTimerList> buckets_;
  // Taken out of their buckets and not popped yet. One list for every
  // service, so that a service run from inside a callback pops the rest of
  // the outer service's timers too, as a queue that still held them would.
  qTimerList due_;
  std::vector<qTimer*> taken_;  // kept between services, so that taking allocates nothing
};

}  // namespace qSh
