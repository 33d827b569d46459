-- For wrk: every request a search not made before, PORTATIL or a term no
-- note holds, so that each answer is counted and paged afresh and none
-- comes from the kept pages.
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local made = 0

function request()
  made = made + 1
  return wrk.format("GET", "/?q=PORTATIL-OR-QX" .. id .. "Z" .. made)
end
